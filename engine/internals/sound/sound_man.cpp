#include "sound/sound_man.h"

#include "sound/dummy_sound_core.h"

SoundMan::SoundMan()
{
    setDefaultResourceCore(std::make_unique<DummySoundCore>());
}
