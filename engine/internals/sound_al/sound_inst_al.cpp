/*
 * Plays a sound on a source taken at the first play() and given back by stop(), which refresh()
 * also calls once the source has ended. Looping and position are kept in the instance too, so they
 * can be set while no source is held and are applied when play() takes one.
 */
#include "engine/internals/sound_al/sound_inst_al.h"

#include "engine/internals/sound_al/sound_al.h"
#include "engine/internals/sound_al/sound_system_al.h"

#include "engine/internals/sound/sound_thread.h"

#include "engine/internals/logger/logger.h"

#include <AL/al.h>

SoundInstAL::SoundInstAL(SoundThread& thread, SoundAL& sound) : SoundCoreInst(thread, sound), sound_(sound) {}

SoundInstAL::~SoundInstAL()
{
    stop();
}

void SoundInstAL::setLooped(bool looped)
{
    if (source_)
        alSourcei(*source_, AL_LOOPING, looped ? AL_TRUE : AL_FALSE);
    looped_ = looped;
}

bool SoundInstAL::sourcePlayingOrPaused() const
{
    // Reads source_ unchecked, so callers must first make sure that one is held.
    ALint state = AL_STOPPED;
    alGetSourcei(*source_, AL_SOURCE_STATE, &state);
    return state == AL_PLAYING || state == AL_PAUSED;
}

bool SoundInstAL::isPaused() const
{
    if (!source_)
        return false;
    ALint state = AL_STOPPED;
    alGetSourcei(*source_, AL_SOURCE_STATE, &state);
    return state == AL_PAUSED;
}

void SoundInstAL::play()
{
    SoundSystemAL& system = SoundSystemAL::instance();
    if (!source_)
    {
        source_ = system.acquireSource();
        // With no source to be had, play() does nothing and the instance stays without one.
        if (!source_)
            return;
        alSourcei(*source_, AL_BUFFER, ALint(sound_.getBuffer()));
        alSourcei(*source_, AL_LOOPING, looped_ ? AL_TRUE : AL_FALSE);
        // position_ is a fraction of the length: 0.25 of an 8 second sound starts at 2 seconds.
        alSourcef(*source_, AL_SEC_OFFSET, position_ * sound_.getLength());
        system.addPlayingInstance(*this);
    }
    alSourcef(*source_, AL_GAIN, thread_.getGain() * volume_);
    // Resumes a paused source where it stood, but starts one already playing over from its
    // beginning.
    alSourcePlay(*source_);
}

void SoundInstAL::stop()
{
    if (!source_)
        return;
    alSourceStop(*source_);
    SoundSystemAL::instance().releaseSource(*source_);
    source_.reset();
    // The next play() starts from the beginning unless rewind() is called in between.
    position_ = 0.0f;
}

void SoundInstAL::pause()
{
    if (source_)
        alSourcePause(*source_);
}

void SoundInstAL::rewind(float position)
{
    ORB_CHECK(position >= 0.f && position <= 1.f);
    if (source_)
        alSourcef(*source_, AL_SEC_OFFSET, position * sound_.getLength());
    position_ = position;
}

void SoundInstAL::applyVolume(float volume)
{
    // Changes only the source's gain; volume_ is not written here, and play() sets the gain from
    // volume_ again.
    if (source_)
        alSourcef(*source_, AL_GAIN, thread_.getGain() * volume);
}

void SoundInstAL::refresh()
{
    if (source_ && sourcePlayingOrPaused())
    {
        ALfloat offset = 0.0f;
        alGetSourcef(*source_, AL_SEC_OFFSET, &offset);
        const float length = sound_.getLength();
        position_ = length > 0.0f ? offset / length : 0.0f;
        return;
    }
    stop();
}
