/*
 * Splits a sound into its loaded content and the separate playings made from it. A core creates
 * instances for a given thread, and each instance keeps plain references to both, so both must
 * outlive it. Volume goes through setVolume(), which stores it and then calls the implementation's
 * applyVolume().
 */
#pragma once

#include "engine/internals/tinyxml_ext/crc_string.h"

#include <memory>

class SoundThread;
class SoundCoreInst;

// The loaded content of a sound.
class SoundCore
{
public:
    explicit SoundCore(CrcString name) : name_(std::move(name)) {}
    SoundCore(const SoundCore&) = delete;
    SoundCore& operator=(const SoundCore&) = delete;
    virtual ~SoundCore() = default;

    virtual std::unique_ptr<SoundCoreInst> createInst(SoundThread& thread) = 0;
    // Seconds.
    virtual float getLength() const = 0;

    const CrcString& getName() const { return name_; }

private:
    const CrcString name_;
};

// One playing of a core on a thread whose gain applies.
class SoundCoreInst
{
public:
    SoundCoreInst(SoundThread& thread, SoundCore& core) : thread_(thread), core_(core) {}
    SoundCoreInst(const SoundCoreInst&) = delete;
    SoundCoreInst& operator=(const SoundCoreInst&) = delete;
    virtual ~SoundCoreInst() = default;

    virtual void setLooped(bool looped) = 0;
    virtual bool isLooped() const = 0;
    // Playing or paused.
    virtual bool hasSource() const = 0;
    virtual bool isPaused() const = 0;
    virtual void play() = 0;
    virtual void stop() = 0;
    virtual void pause() = 0;
    // Position 0..1 of the length.
    virtual void rewind(float position) = 0;
    // Called by setVolume() with a value already within 0..1; calling it directly leaves
    // getVolume() unchanged.
    virtual void applyVolume(float volume) = 0;

    // Clamped to 0..1.
    void setVolume(float volume);
    float getVolume() const { return volume_; }
    // Stays at 0 unless a derived class updates position_.
    float getPosition() const { return position_; }
    SoundCore& getCore() const { return core_; }

protected:
    SoundThread& thread_;
    SoundCore& core_;
    float volume_ = 1.0f;
    float position_ = 0.0f;
};
