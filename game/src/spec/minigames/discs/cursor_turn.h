#pragma once

#include "engine/internals/math/vector2.h"

#include <optional>

// Turning a disc, a handle or a dial by circling the cursor round its centre.
namespace Discs
{
// The signed angle in radians, within (-π, π], that turns the direction of
// from onto that of to about the screen's z axis (y grows downwards, so a
// positive angle turns clockwise on screen). A zero vector gives 0.
float signedTurn(const Vector2& from, const Vector2& to);

// Follows the cursor round a centre from one point to the next. Within the
// dead zone the centre's direction is too unsteady to follow: the last point
// is forgotten there, and the next point outside starts afresh.
class CursorTurn
{
public:
    explicit CursorTurn(float deadZone) : deadZone_(deadZone) {}

    // The point the turn starts from; none: the next point outside the dead zone.
    void startAt(std::optional<Vector2> point) { last_ = point; }

    // The angle turned since the last point; none within the dead zone.
    std::optional<float> moveTo(const Vector2& centre, const Vector2& cursor);

private:
    float deadZone_;
    std::optional<Vector2> last_;
};

// The dead zone of the games that turn a disc or a handle, in scene units.
inline constexpr float turnDeadZone = 20.0f;
}
