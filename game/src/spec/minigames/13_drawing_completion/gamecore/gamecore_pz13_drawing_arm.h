#pragma once

#include "engine/internals/math/vector3.h"

#include <optional>

namespace Gamecore::Puzzles::DrawingCompletion
{
// Where the arm's middle lies: the central knee and the turns of the two bars
// about z (radians), each pointing from its start knee to its end knee.
struct ArmPose
{
    Vector3 centralKnee;
    float baseBarAngle = 0.0f;
    float rulerBarAngle = 0.0f;
};

// The two bars of equal length between the fixed base knee and the ruler
// knee, joined at the central knee.
class DrawingArm
{
public:
    DrawingArm(const Vector3& baseKnee, float barLength) : baseKnee_(baseKnee), barLength_(barLength) {}

    // The central knee lies on the clockwise side (on screen, y down) of the
    // line from the base knee to the ruler knee. None while the two knees
    // coincide: the line has no direction then.
    std::optional<ArmPose> pose(const Vector3& rulerKnee) const;
    // The ruler knee pulled back onto the arm's reach, twice the bar length
    // from the base knee.
    Vector3 withinReach(const Vector3& rulerKnee) const;
    // The ruler knee moved in the screen's plane, within reach.
    Vector3 moved(const Vector3& rulerKnee, float dx, float dy) const;

private:
    Vector3 baseKnee_;
    float barLength_;
};
}
