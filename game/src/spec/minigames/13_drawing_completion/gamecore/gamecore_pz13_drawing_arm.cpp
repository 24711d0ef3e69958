/*
 * Solves the two-bar arm as an isosceles triangle whose equal sides are the bars. pose finds the
 * central knee from the outer two and relies on a ruler knee within reach. moved applies a step
 * and then lets withinReach enforce that limit.
 */
#include "game/src/spec/minigames/13_drawing_completion/gamecore/gamecore_pz13_drawing_arm.h"

#include <algorithm>
#include <cmath>

namespace Gamecore::Puzzles::DrawingCompletion
{
std::optional<ArmPose> DrawingArm::pose(const Vector3& rulerKnee) const
{
    const Vector3 span = rulerKnee - baseKnee_;
    const float length = span.length();
    if (length == 0.0f)
        return std::nullopt;
    const Vector3 along = span / length;
    const float half = length / 2.0f;
    // A knee rounded onto the very edge of the reach must not give a NaN.
    const float height = std::sqrt(std::max(0.0f, barLength_ * barLength_ - half * half));
    // A quarter turn of a unit vector: unit as well.
    const Vector3 aside(-along.y, along.x, along.z);

    ArmPose pose;
    // Base knee (0, 0), ruler knee (600, 0) and bars of 500 give half 300 and height 400, so the
    // central knee is (300, 400).
    pose.centralKnee = baseKnee_ + along * half + aside * height;
    pose.baseBarAngle = std::atan2(pose.centralKnee.y - baseKnee_.y, pose.centralKnee.x - baseKnee_.x);
    pose.rulerBarAngle = std::atan2(rulerKnee.y - pose.centralKnee.y, rulerKnee.x - pose.centralKnee.x);
    return pose;
}

Vector3 DrawingArm::withinReach(const Vector3& rulerKnee) const
{
    const float reach = 2.0f * barLength_;
    const Vector3 span = rulerKnee - baseKnee_;
    const float length = span.length();
    if (length <= reach)
        return rulerKnee;
    // With bars of 600, a span of 1500 is scaled by 0.8 to 1200.
    return baseKnee_ + span * (reach / length);
}

Vector3 DrawingArm::moved(const Vector3& rulerKnee, float dx, float dy) const
{
    return withinReach(rulerKnee + Vector3(dx, dy, 0.0f));
}
}
