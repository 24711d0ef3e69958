#pragma once

#include "game/src/fsm/hud/journal_new_goal_vfx_callback.h"
#include "engine/internals/math/vector2.h"

#include "engine/internals/callback/callback.h"

#include <cstdint>
#include <memory>

class SceneObject2d;

namespace FsmStates::HudStates
{
// One new-goal effect flying to the journal button, or finishing there.
struct JournalGoalVfx
{
    SceneObject2d* node = nullptr;
    float duration = 0.0f; // seconds
    float elapsed = 0.0f;
    Vector2 target;
    Vector2 start;
    bool finished = false;
    std::unique_ptr<CallbackSystem<JournalNewGoalVfxCallback>> callbacks;
    std::int32_t userData = 0;
    bool notified = false;
};
}
