/*
 * Loads the named sounds synchronously and keeps a reference to each until the object is
 * destroyed.
 */
#include "game/src/spec/hud/held_sounds.h"

#include "engine/internals/sound/sound.h"
#include "engine/internals/sound/sound_man.h"

#include "engine/externals/rs/thread_groups_scope.h"

namespace FsmStates::HudStates
{
HeldSounds::HeldSounds(std::initializer_list<const char*> names)
{
    // In the static group: a location's group goes with the location.
    const Rs::ThreadGroupsScope scope;
    SoundMan& manager = *SoundMan::instance();
    // Asynchronous loading is a setting of the shared manager, so the old value is put back after
    // the loop.
    const bool async = manager.isAsyncLoading();
    manager.setAsyncLoading(false);
    for (const char* name : names)
        sounds_.push_back(manager.loadResource(name));
    manager.setAsyncLoading(async);
}

HeldSounds::~HeldSounds() = default;
}
