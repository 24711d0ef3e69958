/*
 * Implements the sound interfaces without any audio: the core has no length, and its instances
 * ignore playback calls and report no source even after play().
 */
#pragma once

#include "engine/internals/sound/sound_core.h"

// The silent core that stands in for every sound while no device is open.
class DummySoundCore : public SoundCore
{
public:
    DummySoundCore() : SoundCore(CrcString("default")) {}

    std::unique_ptr<SoundCoreInst> createInst(SoundThread& thread) override;
    float getLength() const override { return 0.0f; }
};

class DummySoundCoreInst : public SoundCoreInst
{
public:
    using SoundCoreInst::SoundCoreInst;

    void setLooped(bool) override {}
    bool isLooped() const override { return false; }
    bool hasSource() const override { return false; }
    bool isPaused() const override { return false; }
    void play() override {}
    void stop() override {}
    void pause() override {}
    void rewind(float) override {}
    // The base class has stored the volume by now, so getVolume() still returns what was set.
    void applyVolume(float) override {}
};
