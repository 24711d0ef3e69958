#include "engine/internals/sound_al/ogg_whole_decoder.h"

#include "engine/internals/sound_al/ogg_chain_reader.h"
#include "engine/internals/sound_al/ogg_codec_names.h"
#include "engine/internals/sound_al/ogg_memory_reader.h"

#include "engine/internals/logger/logger.h"

#include <stdexcept>

namespace
{
constexpr int readStep = 4096;
// A clip decoding to more than this is broken, not a sound effect.
constexpr std::uint64_t largestPcm = 256u << 20;

struct DecodeError : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

struct VorbisFile
{
    OggVorbis_File file{};
    bool open = false;
    ~VorbisFile()
    {
        if (open)
            ov_clear(&file);
    }
};
}

std::optional<DecodedPcm> decodeWholeOgg(const char* name, const std::uint8_t* data, std::size_t size)
{
    OggMemoryReader reader(data, size);
    // Opened without seeking: a seekable open walks every chained link for the
    // total length first, and libvorbisfile loses memory when a later link's
    // headers are damaged. The samples are gathered as they come instead.
    ov_callbacks callbacks = OggMemoryReader::callbacks();
    callbacks.seek_func = nullptr;
    VorbisFile vorbis;
    if (ov_open_callbacks(&reader, &vorbis.file, nullptr, 0, callbacks) < 0)
    {
        ORB_LOG_ERROR("Error while decoding ogg file '%s': %s", name, describeOggCodecs(data, size).c_str());
        return std::nullopt;
    }
    vorbis.open = true;

    try
    {
        const vorbis_info* info = ov_info(&vorbis.file, -1);
        if (!info || info->channels <= 0)
            throw DecodeError("SoundSystemAL::loadFromOgg(): bad stream header");
        OggChainReader chain(vorbis.file);
        DecodedPcm pcm;
        pcm.channels = chain.channels();
        pcm.rate = chain.rate();
        for (;;)
        {
            char chunk[readStep];
            const long got = chain.read(chunk, readStep);
            if (got == 0)
                break;
            if (got == OggChainReader::linksDiffer)
                throw DecodeError("SoundSystemAL::loadFromOgg(): its links differ in channels or rate");
            if (got < 0)
                throw DecodeError("SoundSystemAL::loadFromOgg(): ov_read failed");
            if (pcm.bytes.size() + std::size_t(got) > largestPcm)
                throw DecodeError("SoundSystemAL::loadFromOgg(): longer than a sound effect may be");
            pcm.bytes.insert(pcm.bytes.end(), chunk, chunk + got);
        }
        return pcm;
    }
    catch (const DecodeError& error)
    {
        ORB_LOG_ERROR("Error while decoding ogg file '%s': %s", name, error.what());
        return std::nullopt;
    }
}
