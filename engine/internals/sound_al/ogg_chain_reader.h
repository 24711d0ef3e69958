#pragma once

#include <vorbis/vorbisfile.h>

// Reads 16-bit little-endian samples from a decoder opened without seeking,
// on across the links of a chained file: libvorbisfile reports a hole at
// each join, which is only damage when no new link begins there. Links must
// keep the first one's channels and rate.
class OggChainReader
{
public:
    // Not a vorbisfile error: a link whose channels or rate differ.
    static constexpr long linksDiffer = -1000;

    // The decoder must stay open while the reader is used.
    explicit OggChainReader(OggVorbis_File& decoder);

    // Bytes read; 0 at the end of the data; a negative vorbisfile error, or
    // linksDiffer, where it cannot go on.
    long read(char* destination, int bytes);

    int channels() const { return channels_; }
    long rate() const { return rate_; }

private:
    OggVorbis_File* decoder_;
    int channels_ = 0;
    long rate_ = 0;
    int link_ = 0;
};
