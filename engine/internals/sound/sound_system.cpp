/*
 * Gives access to the one sound system and keeps its registry of threads.
 */
#include "engine/internals/sound/sound_system.h"

#include "engine/internals/logger/logger.h"

SoundSystem& SoundSystem::instance()
{
    ORB_CHECK(soundSystem_);
    return *soundSystem_;
}

SoundSystem::SoundSystem() = default;

SoundSystem::~SoundSystem()
{
    // Unlinks the threads without destroying them.
    threads_.clear();
}

SoundThreadFriendSoundSystem::SoundThreadFriendSoundSystem()
{
    SoundSystem::instance().threads_.push_back(*this);
}
