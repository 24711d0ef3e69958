/*
 * Installs the silent core as the default when the manager is constructed.
 */
#include "engine/internals/sound/sound_man.h"

#include "engine/internals/sound/dummy_sound_core.h"

SoundMan::SoundMan()
{
    setDefaultResourceCore(std::make_unique<DummySoundCore>());
}
