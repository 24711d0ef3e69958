/*
 * Makes silent instances, each bound to this core and the given thread.
 */
#include "engine/internals/sound/dummy_sound_core.h"

std::unique_ptr<SoundCoreInst> DummySoundCore::createInst(SoundThread& thread)
{
    return std::make_unique<DummySoundCoreInst>(thread, *this);
}
