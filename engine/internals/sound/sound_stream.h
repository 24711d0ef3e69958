#pragma once

#include <string>

// A long sound decoded while it plays, owned and fed by a sound thread.
class SoundStream
{
public:
    SoundStream() = default;
    SoundStream(const SoundStream&) = delete;
    SoundStream& operator=(const SoundStream&) = delete;
    virtual ~SoundStream() = default;

    // The owning thread's pass, under its lock; false once the stream has finished.
    virtual bool update(float gain) = 0;
    virtual const std::string& getName() const = 0;
    virtual void setVolume(float volume) = 0;
    virtual float getVolume() const = 0;
    virtual void pause() = 0;
    virtual void unpause() = 0;
    virtual bool isPaused() const = 0;
};
