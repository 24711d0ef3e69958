/*
 * Pure arithmetic on positions and lamp looks, with no scene and no stored state. Two functions
 * place and turn a plug relative to its start cleat, and one shapes the strip between them as two
 * spline points. The last moves a lamp pair one frame on, changing both looks in place, so it has
 * to run once a frame for each pair.
 */
#include "game/src/spec/minigames/14_turning_on_velto_coil/fsm/coil_geometry.h"

#include <algorithm>
#include <cmath>

namespace FsmStates::LocationStates::Puzzles::TurningOnVeltoCoil
{
namespace
{
constexpr float lampStep = 0.1f;

Vector3 normalizedFast(Vector3 v)
{
    v.normalizeFast();
    return v;
}
}

Vector3 reachTowards(const Vector3& start, const Vector3& target)
{
    const Vector3 along = target - start;
    if (along.length() <= reach)
        return target;
    return start + normalizedFast(along) * reach;
}

Quaternion plugRotation(const Vector3& start, const Vector3& plug)
{
    const float pi = std::atan2(0.0f, -1200.0f);
    // The angle from plug to start, less half a turn, is the wire's own direction: from (10, 10)
    // to (30, 10) it is pi - pi = 0.
    const float angle = std::atan2(start.y - plug.y, start.x - plug.x) - pi;
    return Quaternion(0.0f, 0.0f, std::sin(angle / 2.0f), std::cos(angle / 2.0f));
}

StripEnds stripEnds(const Vector3& start, const Vector3& plug)
{
    const Vector3 along = plug - start;
    const float length = std::sqrt(Math::dot(along, along));
    const float half = length * 0.5f;
    // Rounding can make a wire at the full reach a little longer: straight then.
    const float sag = 2.0f * std::sqrt(std::max(sagConstant - half * half, 0.0f));
    const Vector3 direction = normalizedFast(along);
    // For a wire from the origin 30 to the right, sag is 2 * sqrt(529 - 225) = 34.9, so the bend
    // lies at (15, -34.9) and the strip ends at x = 20.
    const Vector3 middle = start + direction * half;
    const Vector3 end = start + direction * (length - endGap);
    const Vector3 side = normalizedFast(Vector3(direction.y, -direction.x, direction.z));
    const Vector3 bend = middle + side * sag;
    return {{start, normalizedFast(bend - start), reach}, {end, normalizedFast(end - bend), reach}};
}

bool fadeLampPair(bool powered, LampLook& red, LampLook& green)
{
    LampLook& fading = powered ? red : green;
    LampLook& rising = powered ? green : red;
    if (fading.visible)
    {
        if (fading.alpha > 0.0f)
            fading.alpha = std::max(fading.alpha - lampStep, 0.0f);
        else
        {
            fading = {0.0f, false};
            // The new picture starts at 0 and takes its first step below in this same frame.
            rising = {0.0f, true};
        }
    }
    if (!rising.visible)
        return false;
    if (!powered)
    {
        rising.alpha = rising.alpha <= 1.0f ? std::min(rising.alpha + lampStep, 1.0f) : 1.0f;
        return false;
    }
    if (rising.alpha >= 1.0f)
    {
        rising.alpha = 1.0f;
        return false;
    }
    float alpha = rising.alpha + lampStep;
    const bool full = alpha > 1.0f;
    rising.alpha = std::min(alpha, 1.0f);
    return full;
}
}
