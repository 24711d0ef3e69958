/*
 * Wraps ov_read and compares the link number it reports with the last one seen, to tell a join
 * between links from damage.
 */
#include "engine/internals/sound_al/ogg_chain_reader.h"

OggChainReader::OggChainReader(OggVorbis_File& decoder) : decoder_(&decoder)
{
    if (const vorbis_info* info = ov_info(decoder_, -1))
    {
        channels_ = info->channels;
        rate_ = info->rate;
    }
}

long OggChainReader::read(char* destination, int bytes)
{
    bool afterHole = false;
    for (;;)
    {
        int link = link_;
        const long got = ov_read(decoder_, destination, bytes, 0, 2, 1, &link);
        if (got == OV_HOLE && !afterHole)
        {
            // Whether a link begins here shows in what follows.
            afterHole = true;
            // Only one hole is passed over: a second in a row falls through to the error return
            // below.
            continue;
        }
        // Data that breaks off after a hole was cut short.
        if (got == 0 && afterHole)
            return OV_HOLE;
        if (got <= 0)
            return got;
        if (link == link_)
            return afterHole ? OV_HOLE : got;
        link_ = link;
        const vorbis_info* info = ov_info(decoder_, -1);
        // The new link's samples are already in the destination, but linksDiffer is returned in
        // place of their count.
        if (!info || info->channels != channels_ || info->rate != rate_)
            return linksDiffer;
        return got;
    }
}
