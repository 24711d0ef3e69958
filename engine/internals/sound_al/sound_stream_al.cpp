#include "sound_al/sound_stream_al.h"

#include "sound_al/sound_system_al.h"

#include "logger/logger.h"

#include <AL/al.h>
#include <boost/core/demangle.hpp>
#include <physfs.h>

#include <cstdio>
#include <cstring>
#include <typeinfo>

namespace
{
ov_callbacks fileCallbacks()
{
    ov_callbacks callbacks;
    callbacks.read_func = [](void* destination, std::size_t itemSize, std::size_t itemCount, void* source) -> std::size_t {
        if (itemSize == 0)
            return 0;
        const PHYSFS_sint64 read =
            PHYSFS_readBytes(static_cast<PHYSFS_File*>(source), destination, PHYSFS_uint64(itemSize) * itemCount);
        return read <= 0 ? 0 : std::size_t(read) / itemSize * itemSize;
    };
    // Without seeking the decoder reads the file from its start only: a
    // seekable open walks every chained link first, and libvorbisfile loses
    // memory when a later link's headers are damaged. Looping reopens the
    // file itself.
    callbacks.seek_func = nullptr;
    // The stream closes the file itself; it must stay open for looping.
    callbacks.close_func = [](void*) { return 0; };
    callbacks.tell_func = [](void* source) { return long(PHYSFS_tell(static_cast<PHYSFS_File*>(source))); };
    return callbacks;
}
}

SoundStreamAL::SoundStreamAL(PHYSFS_File* file, std::string name, bool looped)
    : file_(file), name_(std::move(name)), looped_(looped)
{
    LoggerPrefix prefix("%s - '%s'", boost::core::demangle(typeid(*this).name()).c_str(), name_.c_str());
    for (std::uint32_t& buffer : buffers_)
    {
        alGetError();
        ALuint made = 0;
        alGenBuffers(1, &made);
        switch (alGetError())
        {
        case AL_INVALID_VALUE:
            ORB_LOG_ERROR("Buffer array isn't large enough to hold the number of buffers requested.");
            releaseAll();
            throw Exception("buffers");
        case AL_OUT_OF_MEMORY:
            ORB_LOG_ERROR("Out of memory!");
            releaseAll();
            throw Exception("buffers");
        default:
            break;
        }
        buffer = made;
        ++buffersMade_;
    }
    source_ = SoundSystemAL::instance().acquireSource();
    if (!source_)
    {
        ORB_LOG_ERROR("no sources available");
        releaseAll();
        throw Exception("source");
    }
    if (!openDecoder())
    {
        ORB_LOG_ERROR("SoundStreamAL: error while opening ogg file");
        releaseAll();
        throw Exception("decoder");
    }
    decodeBuffer_ = std::make_unique<std::uint8_t[]>(decodeBufferSize);
}

SoundStreamAL::~SoundStreamAL()
{
    releaseAll();
    PHYSFS_close(file_);
}

void SoundStreamAL::releaseAll()
{
    if (source_)
    {
        alSourceStop(*source_);
        SoundSystemAL::instance().releaseSource(*source_);
        source_.reset();
    }
    for (int i = 0; i < buffersMade_; ++i)
    {
        alBufferData(buffers_[i], AL_FORMAT_MONO16, nullptr, 0, 44100);
        alDeleteBuffers(1, &buffers_[i]);
    }
    buffersMade_ = 0;
    if (decoderOpen_)
        ov_clear(&vorbis_);
    decoderOpen_ = false;
}

bool SoundStreamAL::openDecoder()
{
    if (ov_open_callbacks(file_, &vorbis_, nullptr, 0, fileCallbacks()) < 0)
        return false;
    decoderOpen_ = true;
    const vorbis_info* info = ov_info(&vorbis_, -1);
    channels_ = info ? info->channels : 0;
    rate_ = info ? info->rate : 0;
    return true;
}

bool SoundStreamAL::reinit()
{
    PHYSFS_seek(file_, 0);
    ov_clear(&vorbis_);
    decoderOpen_ = false;
    if (!openDecoder())
    {
        ORB_LOG_CRITICAL("SoundStreamAL: error while opening ogg file");
        return false;
    }
    return true;
}

std::size_t SoundStreamAL::fill(bool& dataEnded)
{
    std::size_t filled = 0;
    // A looped file that yields nothing after a restart would restart for ever.
    bool restartedWithoutData = false;
    dataEnded = false;
    while (filled < decodeBufferSize)
    {
        const long got = ov_read(&vorbis_, reinterpret_cast<char*>(decodeBuffer_.get() + filled),
                                 int(decodeBufferSize - filled), 0, 2, 1, &bitstream_);
        if (got > 0)
        {
            filled += std::size_t(got);
            restartedWithoutData = false;
            continue;
        }
        if (got < 0 && !damageReported_)
        {
            damageReported_ = true;
            ORB_LOG_ERROR("SoundStreamAL: '%s' is damaged: decoding stopped with error %ld", name_.c_str(), got);
        }
        if (looped_ && !restartedWithoutData && reinit())
        {
            restartedWithoutData = true;
            continue;
        }
        dataEnded = true;
        break;
    }
    return filled;
}

bool SoundStreamAL::sourcePlayingOrPaused() const
{
    ALint state = AL_STOPPED;
    alGetSourcei(*source_, AL_SOURCE_STATE, &state);
    return state == AL_PLAYING || state == AL_PAUSED;
}

void SoundStreamAL::applyGain()
{
    alSourcef(*source_, AL_GAIN, volume_ * lastGain_);
}

bool SoundStreamAL::update(float gain)
{
    lastGain_ = gain;
    if (!nextBuffer_)
    {
        if (!sourcePlayingOrPaused())
            return false;
        applyGain();
        return true;
    }
    // The buffer to fill next is the oldest queued one: with all three
    // queued it waits until the source has finished it.
    ALint queued = 0, processed = 0;
    alGetSourcei(*source_, AL_BUFFERS_QUEUED, &queued);
    alGetSourcei(*source_, AL_BUFFERS_PROCESSED, &processed);
    if (queued >= ALint(buffers_.size()) && processed == 0)
    {
        applyGain();
        return true;
    }
    const std::uint32_t filling = buffers_[std::size_t(*nextBuffer_)];

    bool dataEnded = false;
    const std::size_t decoded = fill(dataEnded);
    if (dataEnded)
        nextBuffer_.reset();
    else
        nextBuffer_ = (*nextBuffer_ + 1) % 3;
    if (decoded == 0)
        return true;

    const ALenum format = channels_ > 1 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
    if (processed > 0)
    {
        alGetError();
        ALuint unqueued = 0;
        alSourceUnqueueBuffers(*source_, 1, &unqueued);
    }
    alBufferData(filling, format, decodeBuffer_.get(), ALsizei(decoded), ALsizei(rate_));
    ALuint toQueue = filling;
    alSourceQueueBuffers(*source_, 1, &toQueue);
    applyGain();
    if (!sourcePlayingOrPaused())
    {
        alSourcePlay(*source_);
        if (pauseCount_ >= 1)
            alSourcePause(*source_);
    }
    return true;
}

void SoundStreamAL::setVolume(float volume)
{
    volume_ = volume;
    applyGain();
}

void SoundStreamAL::pause()
{
    if (pauseCount_++ == 0)
        alSourcePause(*source_);
}

void SoundStreamAL::unpause()
{
    ORB_CHECK(pauseCount_ > 0);
    // An unmatched unpause must not leave a debt that swallows the next pause.
    if (pauseCount_ <= 0)
        return;
    if (--pauseCount_ == 0)
        alSourcePlay(*source_);
}
