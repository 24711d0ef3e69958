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
    // Takes effect at the end of the data the stream is decoding now.
    virtual void setLooped(bool looped) = 0;
    // How long the stream can go on without an update: until its source
    // finishes a buffer that can be refilled, or, once its data has ended,
    // until it finishes playing. Infinity while nothing plays down.
    virtual float secondsUntilNeeded() const = 0;
};
