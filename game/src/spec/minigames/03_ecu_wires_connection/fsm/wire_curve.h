#pragma once

#include "game/src/spec/minigames/03_ecu_wires_connection/gamecore/gamecore_pz03_config.h"

#include "engine/internals/particle/spline2d.h"

#include <utility>

namespace FsmStates::LocationStates::Puzzles::ECUWiresConnection
{
// The strip's two control points from the wire's root to the pin: the
// tangents weaken as the wire gets shorter than 100, so a short wire does
// not loop.
std::pair<Spline2d::ControlPoint, Spline2d::ControlPoint> wireControlPoints(
    const Vector3& root, const Vector3& pin, const Gamecore::Puzzles::ECUWiresConnection::Config::Wires& wires,
    int side);
}
