/*
 * Turns cursor movement around a centre into signed angles, each measured from the previous cursor
 * position.
 */
#include "game/src/spec/minigames/discs/cursor_turn.h"

#include "engine/internals/math/quaternion.h"
#include "engine/internals/math/vector3.h"

namespace Discs
{
float signedTurn(const Vector2& from, const Vector2& to)
{
    if (from.lengthSquared() <= 0.0f || to.lengthSquared() <= 0.0f)
        return 0.0f;
    const Quaternion turn = Quaternion::fromTwoVectors(Vector3(from.x, from.y, 0.0f), Vector3(to.x, to.y, 0.0f));
    float ax = 0.0f;
    float ay = 0.0f;
    float az = 0.0f;
    Quaternion::toEuler(turn, ax, ay, az);
    return az;
}

std::optional<float> CursorTurn::moveTo(const Vector2& centre, const Vector2& cursor)
{
    const Vector2 toCursor = cursor - centre;
    if (toCursor.length() < deadZone_)
    {
        // Forgetting the position makes the next move outside the dead zone start afresh.
        last_.reset();
        return std::nullopt;
    }
    // Without a previous position the cursor is measured against itself, giving no turn.
    const Vector2 from = last_.value_or(cursor) - centre;
    last_ = cursor;
    return signedTurn(from, toCursor);
}
}
