/*
 * Turns a wire's two end positions and its side's settings into the pair of spline control points.
 */
#include "game/src/spec/minigames/03_ecu_wires_connection/fsm/wire_curve.h"

#include <algorithm>

namespace FsmStates::LocationStates::Puzzles::ECUWiresConnection
{
std::pair<Spline2d::ControlPoint, Spline2d::ControlPoint> wireControlPoints(
    const Vector3& root, const Vector3& pin, const Gamecore::Puzzles::ECUWiresConnection::Config::Wires& wires,
    int side)
{
    const auto& sideWires = wires.side[side];
    const Vector3 from = root + sideWires.pinOffset;
    const Vector3 to = pin + sideWires.pinOffset;
    // A wire 50 long gets half of each power; coincident ends still get 0.001 of it.
    const float t = std::clamp((to - from).length() / 100.0f, 0.001f, 1.0f);
    return {{from, sideWires.rootDir, wires.rootPower * t}, {to, sideWires.pinDir, wires.pinPower * t}};
}
}
