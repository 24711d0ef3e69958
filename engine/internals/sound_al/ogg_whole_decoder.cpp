#include "sound_al/ogg_whole_decoder.h"

#include "sound_al/ogg_memory_reader.h"

#include "logger/logger.h"

#include <stdexcept>

namespace
{
constexpr int readStep = 4096;
// A header claiming more than this is broken, not a sound effect.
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

std::optional<DecodedPcm> decodeWholeOgg(const std::uint8_t* data, std::size_t size)
{
    OggMemoryReader reader(data, size);
    VorbisFile vorbis;
    if (ov_open_callbacks(&reader, &vorbis.file, nullptr, 0, OggMemoryReader::callbacks()) < 0)
        return std::nullopt;
    vorbis.open = true;

    try
    {
        const vorbis_info* info = ov_info(&vorbis.file, -1);
        const ogg_int64_t frames = ov_pcm_total(&vorbis.file, -1);
        if (!info || frames < 0 || info->channels <= 0 ||
            std::uint64_t(frames) * std::uint64_t(info->channels) * 2 > largestPcm)
            throw DecodeError("SoundSystemAL::loadFromOgg(): bad stream header");
        DecodedPcm pcm;
        pcm.channels = info->channels;
        pcm.rate = info->rate;
        pcm.bytes.resize(std::size_t(frames) * std::size_t(info->channels) * 2);

        std::size_t written = 0;
        for (;;)
        {
            char overflowProbe[readStep];
            const std::size_t left = pcm.bytes.size() - written;
            char* target = left ? reinterpret_cast<char*>(pcm.bytes.data() + written) : overflowProbe;
            const int wanted = left ? int(std::min<std::size_t>(left, readStep)) : readStep;
            int section = 0;
            const long got = ov_read(&vorbis.file, target, wanted, 0, 2, 1, &section);
            if (got == 0)
                break;
            if (got < 0)
                throw DecodeError("SoundSystemAL::loadFromOgg(): ov_read failed");
            if (!left)
                throw DecodeError("SoundSystemAL::loadFromOgg(): buffer overflow");
            written += std::size_t(got);
        }
        return pcm;
    }
    catch (const DecodeError& error)
    {
        ORB_LOG_ERROR("Error while decoding ogg file");
        return std::nullopt;
    }
}
