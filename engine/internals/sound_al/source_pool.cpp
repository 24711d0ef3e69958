/*
 * Keeps generated OpenAL sources on a locked stack: acquire pops the last one, or gives none when
 * it is empty, and release resets a source before pushing it back, so the next borrower starts
 * from a known state.
 */
#include "engine/internals/sound_al/source_pool.h"

#include <AL/al.h>

void SourcePool::fill()
{
    std::lock_guard lock(mutex_);
    while (sources_.size() < maxSources)
    {
        // Clears any older error, so the check below sees only that of alGenSources.
        alGetError();
        ALuint source = 0;
        alGenSources(1, &source);
        if (alGetError() != AL_NO_ERROR)
            break;
        sources_.push_back(source);
    }
}

void SourcePool::clear()
{
    std::lock_guard lock(mutex_);
    if (!sources_.empty())
        alDeleteSources(ALsizei(sources_.size()), sources_.data());
    sources_.clear();
}

std::optional<std::uint32_t> SourcePool::acquire()
{
    std::lock_guard lock(mutex_);
    if (sources_.empty())
        return std::nullopt;
    const std::uint32_t source = sources_.back();
    sources_.pop_back();
    return source;
}

void SourcePool::release(std::uint32_t source)
{
    alSourceStop(source);
    // Taking the buffer away also empties a stream's queue; OpenAL allows it only once the source
    // is stopped.
    alSourcei(source, AL_BUFFER, 0);
    alSourcei(source, AL_LOOPING, AL_FALSE);
    alSourcef(source, AL_GAIN, 1.0f);
    std::lock_guard lock(mutex_);
    sources_.push_back(source);
}

std::size_t SourcePool::size() const
{
    std::lock_guard lock(mutex_);
    return sources_.size();
}
