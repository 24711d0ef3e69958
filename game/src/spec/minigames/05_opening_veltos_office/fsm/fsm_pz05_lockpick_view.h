#pragma once

#include "engine/internals/math/vector3.h"

class SceneObject2d;

namespace FsmStates::LocationStates::Puzzles::OpeningVeltosOffice
{
// The lock-pick and the invisible mask the player takes it by, which follows
// it at a fixed shift.
struct LockpickView
{
    SceneObject2d* lockpick = nullptr;
    SceneObject2d* mask = nullptr;
    Vector3 maskShift;

    // At its own depth.
    void place(float x, float y) const;
    void place(float x, float y, float z) const;
};
}
