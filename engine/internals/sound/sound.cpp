#include "engine/internals/sound/sound.h"

#include "engine/internals/sound/sound_man.h"
#include "engine/internals/sound/sound_system.h"

#include "engine/internals/logger/logger.h"

std::unique_ptr<SoundInst> Sound::createInst(SoundThread& thread)
{
    // The default core in use means the sound failed to load.
    ORB_CHECK((&getResourceCore() != SoundMan::instance()->getDefaultResourceCore()) ||
              !SoundSystem::instance().isAvailable());
    return std::make_unique<SoundInst>(thread, *this);
}

SoundInst::SoundInst(SoundThread& thread, Sound& sound)
    : thread_(thread), sound_(&sound), coreInst_(sound.getResourceCore().createInst(thread))
{
    bind(sound);
}

SoundInst::~SoundInst()
{
    // First: a notification running on the main thread ends before any of
    // this handle is taken apart.
    release();
    coreInst_.reset();
}

void SoundInst::onResourceReloaded()
{
    coreInst_.reset();
    coreInst_ = sound_->getResourceCore().createInst(thread_);
}
