#include "engine/internals/sound_al/sound_stream_al.h"

#include "engine/internals/sound_al/sound_system_al.h"

#include "engine/internals/logger/logger.h"

#include <AL/al.h>
#include <boost/core/demangle.hpp>
#include <physfs.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>
#include <typeinfo>
#include <utility>

namespace
{
ov_callbacks fileCallbacks()
{
    ov_callbacks callbacks;
    callbacks.read_func = [](void* destination, std::size_t itemSize, std::size_t itemCount,
                             void* source) -> std::size_t {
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
    const LoggerPrefix prefix = namedPrefix();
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
    layout_ = VorbisChannelLayout::choose(chain_->channels(), SoundSystemAL::instance().multichannelFormats());
    if (!layout_)
    {
        ORB_LOG_ERROR("SoundStreamAL: '%s' has %d channels, more than the %d that are played", name_.c_str(),
                      chain_->channels(), VorbisChannelLayout::mostChannels);
        releaseAll();
        throw Exception("channels");
    }
    decodeBuffer_ = std::make_unique<std::uint8_t[]>(decodeBufferSize);
    // Data that breaks off before any sound has nothing to play: refused
    // like a file that is no Ogg Vorbis, rather than ending at once every
    // time it is started.
    const long first = chain_->read(reinterpret_cast<char*>(decodeBuffer_.get()),
                                    int(std::size_t(bufferCapacityFrames()) * decodedFrameBytes()));
    if (first < 0)
    {
        reportStop(first);
        releaseAll();
        throw Exception("damaged");
    }
    firstBytes_ = std::size_t(first);
    roundDecodedFrames_ = first / std::int64_t(decodedFrameBytes());
    roundEnded_ = first == 0;
}

LoggerPrefix SoundStreamAL::namedPrefix() const
{
    return LoggerPrefix("%s - '%s'", boost::core::demangle(typeid(*this).name()).c_str(), name_.c_str());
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
    chain_.reset();
    if (decoderOpen_)
        ov_clear(&vorbis_);
    decoderOpen_ = false;
}

bool SoundStreamAL::openDecoder()
{
    ++decoderOpenings_;
    if (ov_open_callbacks(file_, &vorbis_, nullptr, 0, fileCallbacks()) < 0)
        return false;
    decoderOpen_ = true;
    chain_.emplace(vorbis_);
    rate_ = chain_->rate();
    return true;
}

void SoundStreamAL::reportStop(long error)
{
    if (std::exchange(damageReported_, true))
        return;
    if (error == OggChainReader::linksDiffer)
        ORB_LOG_ERROR("SoundStreamAL: '%s' is refused from its second link on: its links differ in channels or rate",
                      name_.c_str());
    else
        ORB_LOG_ERROR("SoundStreamAL: '%s' is damaged: decoding stopped with error %ld", name_.c_str(), error);
}

bool SoundStreamAL::reinit()
{
    roundEnded_ = false;
    roundDecodedFrames_ = 0;
    if (!roundPcm_.empty())
    {
        roundPcmAt_ = 0;
        return true;
    }
    PHYSFS_seek(file_, 0);
    chain_.reset();
    ov_clear(&vorbis_);
    decoderOpen_ = false;
    if (!openDecoder())
    {
        // Named as in the constructor: this runs on the sound thread.
        const LoggerPrefix prefix = namedPrefix();
        ORB_LOG_CRITICAL("SoundStreamAL: error while opening ogg file");
        return false;
    }
    return true;
}

long SoundStreamAL::readRound(std::uint8_t* destination, std::size_t bytes)
{
    if (roundPcm_.empty())
        return chain_->read(reinterpret_cast<char*>(destination), int(bytes));
    const std::size_t count = std::min(bytes, roundPcm_.size() - roundPcmAt_);
    std::memcpy(destination, roundPcm_.data() + roundPcmAt_, count);
    roundPcmAt_ += count;
    return long(count);
}

std::size_t SoundStreamAL::fill(bool& dataEnded)
{
    // The constructor's read begins the first fill.
    std::size_t filled = std::exchange(firstBytes_, 0);
    // A looped file that yields nothing after a restart would restart for ever.
    bool restartedWithoutData = false;
    dataEnded = false;
    // Whole frames only: vorbisfile refuses room for less than one.
    const std::size_t room = std::size_t(bufferCapacityFrames()) * decodedFrameBytes();
    while (filled < room)
    {
        if (roundEnded_)
        {
            if (!looped_ || restartedWithoutData || !reinit())
            {
                dataEnded = true;
                break;
            }
            restartedWithoutData = true;
            continue;
        }
        const long got = readRound(decodeBuffer_.get() + filled, room - filled);
        if (got > 0)
        {
            filled += std::size_t(got);
            roundDecodedFrames_ += got / std::int64_t(decodedFrameBytes());
            restartedWithoutData = false;
            continue;
        }
        if (got < 0)
            reportStop(got);
        roundEnded_ = true;
        if (!roundFrames_)
            roundFrames_ = roundDecodedFrames_;
        // The whole round is in this buffer from its start.
        const std::size_t roundBytes = std::size_t(roundDecodedFrames_) * decodedFrameBytes();
        if (looped_ && roundPcm_.empty() && roundBytes > 0 && roundBytes == filled)
            roundPcm_.assign(decodeBuffer_.get(), decodeBuffer_.get() + filled);
        // Short rounds pack a buffer; a long one ends its buffer, so that the
        // queue can be cut where it ends.
        if (looped_ && filled > 0 && *roundFrames_ >= bufferCapacityFrames())
            break;
    }
    return layout_->convert(decodeBuffer_.get(), filled / decodedFrameBytes());
}

std::int64_t SoundStreamAL::bufferCapacityFrames() const
{
    return std::int64_t(decodeBufferSize / std::max(frameBytes(), decodedFrameBytes()));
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

int SoundStreamAL::sourceInt(int what) const
{
    ALint value = 0;
    alGetSourcei(*source_, what, &value);
    return value;
}

void SoundStreamAL::upload(int index, const std::uint8_t* data, std::size_t bytes)
{
    alBufferData(buffers_[std::size_t(index)], layout_->format(), data, ALsizei(bytes), ALsizei(rate_));
    bufferFrames_[std::size_t(index)] = std::int64_t(bytes / frameBytes());
    queue(index);
}

void SoundStreamAL::queue(int index)
{
    alSourceQueueBuffers(*source_, 1, &buffers_[std::size_t(index)]);
    ++queuedCount_;
}

std::int64_t SoundStreamAL::queuedFrames() const
{
    std::int64_t frames = 0;
    for (int i = 0; i < queuedCount_; ++i)
        frames += bufferFrames_[std::size_t((oldestQueued_ + i) % int(buffers_.size()))];
    return frames;
}

void SoundStreamAL::refillPlayedBuffers()
{
    // Buffers leave the queue oldest first, so they stay in the order 0, 1, 2.
    for (int played = sourceInt(AL_BUFFERS_PROCESSED); played > 0 && queuedCount_ > 0; --played)
    {
        ALuint unqueued = 0;
        alSourceUnqueueBuffers(*source_, 1, &unqueued);
        queueStartFrame_ += bufferFrames_[std::size_t(oldestQueued_)];
        oldestQueued_ = (oldestQueued_ + 1) % int(buffers_.size());
        --queuedCount_;
    }
    while (nextBuffer_ && queuedCount_ < int(buffers_.size()))
    {
        const int index = *nextBuffer_;
        bool dataEnded = false;
        const std::size_t decoded = fill(dataEnded);
        if (dataEnded)
            nextBuffer_.reset();
        if (decoded == 0)
            break;
        if (!dataEnded)
            nextBuffer_ = (index + 1) % int(buffers_.size());
        upload(index, decodeBuffer_.get(), decoded);
    }
}

void SoundStreamAL::setLooped(bool looped)
{
    const bool lastRound = looped_ && !looped;
    looped_ = looped;
    if (lastRound)
        endWithTheRoundPlaying();
}

void SoundStreamAL::endWithTheRoundPlaying()
{
    // Before a round's end has been decoded, nothing of a later one is queued.
    if (!nextBuffer_ || !roundFrames_ || *roundFrames_ <= 0)
        return;
    const std::int64_t round = *roundFrames_;
    const std::int64_t queuedEnd = queueStartFrame_ + queuedFrames();
    const ALint state = sourceInt(AL_SOURCE_STATE);
    const auto roundEnd = [&] {
        // A source that ran dry has played all it had.
        const std::int64_t at = state == AL_STOPPED ? queuedEnd : queueStartFrame_ + sourceInt(AL_SAMPLE_OFFSET);
        return std::pair(at, (at / round + 1) * round);
    };
    // Otherwise the decoder has not passed the round's end and stops there.
    if (roundEnd().second >= queuedEnd)
        return;
    // A short round is decoded again whole before the source is held, so
    // that it is held only for a moment: its rest replaces the queue.
    const bool shortRound = round <= bufferCapacityFrames();
    std::size_t decoded = 0;
    bool dataEnded = false;
    if (shortRound && reinit())
        decoded = fill(dataEnded);
    // Held still while the queue is cut, so that it goes on from the very sample.
    if (state == AL_PLAYING)
        alSourcePause(*source_);
    const auto [at, end] = roundEnd();
    if (!shortRound && end >= queuedEnd)
    {
        if (state == AL_PLAYING)
            alSourcePlay(*source_);
        return;
    }
    const int oldest = oldestQueued_;
    const int count = queuedCount_;
    alSourceStop(*source_);
    std::array<ALuint, 3> unqueued{};
    alSourceUnqueueBuffers(*source_, count, unqueued.data());
    queuedCount_ = 0;
    nextBuffer_.reset();
    if (shortRound)
    {
        const std::size_t played = std::size_t(at - (end - round)) * frameBytes();
        queueStartFrame_ = at;
        if (decoded > played)
            upload(oldestQueued_, decodeBuffer_.get() + played, decoded - played);
    }
    else
    {
        requeueUpToRoundEnd(at, end, oldest, count);
    }
    if (queuedCount_ > 0)
        startSource();
}

void SoundStreamAL::requeueUpToRoundEnd(std::int64_t at, std::int64_t roundEnd, int oldest, int count)
{
    // Long rounds end their buffers: the one holding the end ends there.
    std::int64_t start = queueStartFrame_;
    for (int i = 0; i < count && start < roundEnd; ++i)
    {
        const int index = (oldest + i) % int(buffers_.size());
        const std::int64_t end = start + bufferFrames_[std::size_t(index)];
        if (end > at)
        {
            if (queuedCount_ == 0)
            {
                oldestQueued_ = index;
                queueStartFrame_ = start;
            }
            queue(index);
        }
        start = end;
    }
    alSourcei(*source_, AL_SAMPLE_OFFSET, ALint(at - queueStartFrame_));
}

void SoundStreamAL::startSource()
{
    alSourcePlay(*source_);
    if (pauseCount_ >= 1)
        alSourcePause(*source_);
}

bool SoundStreamAL::update(float gain)
{
    lastGain_ = gain;
    refillPlayedBuffers();
    applyGain();
    if (sourcePlayingOrPaused())
        return true;
    // Not started yet, or it ran dry because this update came late: it goes
    // on at once with the fresh data just queued. A stopped source counts
    // every queued buffer as played, so the refill has replaced them all.
    if (queuedCount_ == 0)
        return nextBuffer_.has_value();
    startSource();
    return true;
}

float SoundStreamAL::secondsUntilNeeded() const
{
    if (queuedCount_ == 0 || sourceInt(AL_SOURCE_STATE) != AL_PLAYING)
        return std::numeric_limits<float>::infinity();
    // While data is left, a refill is due once the oldest buffer is done;
    // after that, the end of the last one ends the stream.
    const int upTo = nextBuffer_ ? 1 : queuedCount_;
    std::int64_t queued = 0;
    for (int i = 0; i < upTo; ++i)
        queued += bufferFrames_[std::size_t((oldestQueued_ + i) % int(buffers_.size()))];
    return float(std::max<std::int64_t>(queued - sourceInt(AL_SAMPLE_OFFSET), 0)) / float(rate_);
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
    // A source that played out while held stays stopped: playing it again
    // would start its whole queue over, and a stream unpaused often enough
    // would never end. The next update finds it done, or starts fresh data.
    if (--pauseCount_ == 0 && sourceInt(AL_SOURCE_STATE) == AL_PAUSED)
        alSourcePlay(*source_);
}
