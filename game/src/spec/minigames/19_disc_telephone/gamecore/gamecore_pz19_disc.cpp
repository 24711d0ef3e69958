/*
 * Does the dial's arithmetic on angles in radians, with stops and speeds given in degrees: the
 * turn under a drag, the release at the stop, the timed return and the rolling sound's volume.
 */
#include "game/src/spec/minigames/19_disc_telephone/gamecore/gamecore_pz19_disc.h"

#include <algorithm>
#include <cmath>

namespace Gamecore::Puzzles::DiscTelephone
{
namespace
{
constexpr float dialTolerance = 5.0f;
constexpr float quarterTurn = 1.5707964f;
// Five degrees a second make the full volume.
constexpr float fullVolumeTurn = 0.0872664675f;
}

float turnDisc(float angle, float step, float stopDeg)
{
    const float turned = angle + step;
    if (turned <= 0.0f)
        return 0.0f;
    return turned * radiansToDegrees > stopDeg ? stopDeg * degreesToRadians : turned;
}

bool isAtStop(float angle, float stopDeg)
{
    return std::fabs(angle - stopDeg * degreesToRadians) * radiansToDegrees <= dialTolerance;
}

bool DiscReturn::step(float dt, float degPerSec)
{
    if (angle_ <= 0.0f)
        return false;
    elapsed_ += dt;
    // At 100 degrees a second, steps of 0.1 s take 10, then 20, then 30 degrees.
    angle_ -= elapsed_ * degPerSec * degreesToRadians;
    return true;
}

float RollingVolume::update(float angle, float dt)
{
    if (std::fabs(lastAngle_ - angle) > quarterTurn)
        lastAngle_ = angle;
    // The fall comes first, so a turn in the same frame is added in full.
    volume_ = std::max(volume_ - dt, 0.0f);
    volume_ = std::min(volume_ + std::fabs(lastAngle_ - angle) * dt / fullVolumeTurn, 1.0f);
    lastAngle_ = angle;
    return volume_;
}
}
