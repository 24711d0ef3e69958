#pragma once

#include "engine/internals/math/quaternion.h"
#include "engine/internals/math/vector3.h"
#include "engine/internals/particle/spline2d.h"

namespace FsmStates::LocationStates::Puzzles::TurningOnVeltoCoil
{
// How far a plug reaches from its start cleat, and the strip's end tangents.
inline constexpr float reach = 46.0f;
// The square of half the reach: a wire of that half-length hangs straight.
inline constexpr float sagConstant = 529.0f;
// The strip stops this short of the plug.
inline constexpr float endGap = 10.0f;

// The target, or the point at the reach on the way to it.
Vector3 reachTowards(const Vector3& start, const Vector3& target);

// The plug turned to point along the wire, from its start cleat to it.
Quaternion plugRotation(const Vector3& start, const Vector3& plug);

// The strip between a start cleat and its plug: it sags to the side, the
// more the shorter the wire, and is straight at the full reach or beyond.
struct StripEnds
{
    Spline2d::ControlPoint first;
    Spline2d::ControlPoint second;
};
StripEnds stripEnds(const Vector3& start, const Vector3& plug);

// One lamp picture: its opacity and whether it is shown.
struct LampLook
{
    float alpha = 0.0f;
    bool visible = false;

    bool operator==(const LampLook&) const = default;
};

// One frame of a lamp pair's fade: a powered contact fades its red picture
// out, then its green one in; unpowered, the other way. Answers whether the
// green picture has just become full (its click plays).
bool fadeLampPair(bool powered, LampLook& red, LampLook& green);
}
