/*
 * Clamps and stores the volume, then passes the clamped value on to the implementation.
 */
#include "engine/internals/sound/sound_core.h"

#include <algorithm>

void SoundCoreInst::setVolume(float volume)
{
    volume_ = std::clamp(volume, 0.0f, 1.0f);
    applyVolume(volume_);
}
