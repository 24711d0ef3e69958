#pragma once

#include "game/src/gamecore/hint_vfx_callback.h"
#include "engine/internals/math/func.h"
#include "engine/internals/math/vector2.h"

#include "engine/internals/callback/callback.h"

#include <cstdint>
#include <memory>

class SceneObject2d;

namespace FsmStates::HudStates
{
// One hint effect in flight from the bottle, or finishing at its target.
struct HintVfx
{
    // The parties told of the flight; a managed one goes with the list.
    CallbackSystem<HintVfxCallback> callbacks_;

    SceneObject2d* node = nullptr;
    float duration = 0.0f; // seconds
    float elapsed = 0.0f;
    std::shared_ptr<Math::Func<float, Vector2>> moveFunc_;
    bool finished = false;
    std::int32_t hintId_ = 0;
    bool flyFinishedNotified = false;
    bool skipFinalVfx_ = false;
    float extraPlayTime_ = 0.0f; // seconds
    // Dropped while the flights were being advanced: erased after the pass.
    bool dropped = false;
};
}
