#pragma once

#include "engine/internals/sound/sound.h"
#include "engine/internals/sound/sound_core.h"

#include "engine/externals/rs/typed/engine_resource_man.h"

// The sound resource manager: sounds by normalised name, files the name
// plus ".ogg", and the core every unloaded sound plays.
class SoundMan : public EngineResourceMan<SoundMan, Sound, SoundCore>
{
private:
    friend class EngineResourceMan<SoundMan, Sound, SoundCore>;
    SoundMan();
};
