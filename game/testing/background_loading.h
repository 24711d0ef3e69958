#pragma once

#include "game/src/fsm/root_base.h"
#include "game/src/spec/game.h"

#include "fini/fsm.h"
#include "game/src/gamecore/model.h"
#include "engine/externals/rs/resource_system.h"

#include <chrono>

namespace Harness
{
// Whether the loader threads still work for the game: the resource system's
// queues or the model's locations. How many frames that takes depends on the
// machine, not on the game, so waits that count frames leave those out.
inline bool loadingInBackground(const FsmStates::RootBase& root)
{
    if (!Rs::ResourceSystem::instance().isIdle())
        return true;
    const auto* game =
        dynamic_cast<const FsmStates::Game*>(root.getFsm().findActiveState(&FsmStates::Game::getStateDescriptor()));
    return game && game->getModel().isLoadingLocations();
}

// Steps frames until the condition holds after one, counting only frames
// begun with nothing loading, up to a limit; a load that never ends stops
// being waited for at a ceiling. False past the limit or when a step fails.
template <class Step, class Condition>
bool stepCountingIdleFrames(const FsmStates::RootBase& root, Step step, Condition condition, int maxFrames)
{
    constexpr std::chrono::seconds loadingCeiling{90};
    const auto giveUp = std::chrono::steady_clock::now() + loadingCeiling;
    for (int frames = 0; frames < maxFrames;)
    {
        const bool loading = loadingInBackground(root) && std::chrono::steady_clock::now() < giveUp;
        if (!step())
            return false;
        if (condition())
            return true;
        if (!loading)
            ++frames;
    }
    return false;
}
}
