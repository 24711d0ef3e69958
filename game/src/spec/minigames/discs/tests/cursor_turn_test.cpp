// The angle a cursor turns about a centre, and the dead zone round it.
#include "game/src/spec/minigames/discs/cursor_turn.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace CursorTurnTests
{
constexpr float pi = std::numbers::pi_v<float>;

TEST(SignedTurn, IsTheAngleFromOneDirectionToTheOtherClockwiseOnScreen)
{
    const struct
    {
        const char* name;
        Vector2 from;
        Vector2 to;
        float angle;
    } cases[] = {
        {"a quarter clockwise (y grows downwards)", {30, 0}, {0, 30}, pi / 2},
        {"a quarter counter-clockwise", {30, 0}, {0, -30}, -pi / 2},
        {"lengths do not matter", {5, 0}, {0, 400}, pi / 2},
        {"an eighth from below", {0, 30}, {-30, 30}, pi / 4},
        {"across the left, clockwise", {-30, 1}, {-30, -1}, 2 * std::atan2(1.0f, 30.0f)},
        {"no turn", {21, 21}, {42, 42}, 0},
        {"a zero vector turns nothing", {0, 0}, {30, 0}, 0},
    };
    for (const auto& c : cases)
    {
        const float expected = std::atan2(c.from.x * c.to.y - c.from.y * c.to.x, c.from.x * c.to.x + c.from.y * c.to.y);
        EXPECT_NEAR(Discs::signedTurn(c.from, c.to), c.angle, 1e-5f) << c.name;
        EXPECT_NEAR(Discs::signedTurn(c.from, c.to), expected, 1e-5f) << c.name;
    }
    // Opposite directions make a half turn one way or the other.
    EXPECT_NEAR(std::fabs(Discs::signedTurn({30, 0}, {-30, 0})), pi, 1e-5f);
}

TEST(CursorTurn, FollowsTheCursorAndForgetsItsLastPointNearTheCentre)
{
    const Vector2 centre(100, 100);
    Discs::CursorTurn turn(Discs::turnDeadZone);
    turn.startAt(Vector2(130, 100));
    EXPECT_NEAR(*turn.moveTo(centre, {100, 130}), pi / 2, 1e-5f);
    EXPECT_NEAR(*turn.moveTo(centre, {70, 100}), pi / 2, 1e-5f);
    // Within 20 units: no turn, and the last point is gone.
    EXPECT_EQ(turn.moveTo(centre, {110, 95}), std::nullopt);
    EXPECT_EQ(turn.moveTo(centre, {100, 81}), std::nullopt);
    // The first point outside starts afresh: no turn from the old point.
    EXPECT_EQ(*turn.moveTo(centre, {100, 80}), 0.0f);
    EXPECT_NEAR(*turn.moveTo(centre, {120, 100}), pi / 2, 1e-5f);

    // Without a dead zone even a point near the centre counts.
    Discs::CursorTurn dial(0.0f);
    dial.startAt(Vector2(101, 100));
    EXPECT_NEAR(*dial.moveTo(centre, {100, 101}), pi / 2, 1e-5f);
}
}
