#include "game/src/spec/minigames/13_drawing_completion/gamecore/gamecore_pz13_drawing_arm.h"
#include "game/src/spec/minigames/13_drawing_completion/gamecore/gamecore_pz13_knee_drag.h"
#include "game/src/spec/minigames/13_drawing_completion/gamecore/gamecore_pz13_ruler_turn.h"
#include "game/src/spec/minigames/13_drawing_completion/gamecore/tests/drawing_config_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace DrawingCompletionTest
{
namespace
{
using Gamecore::Puzzles::DrawingCompletion::ArmPose;
using Gamecore::Puzzles::DrawingCompletion::DrawingArm;
using Gamecore::Puzzles::DrawingCompletion::KneeDrag;
using Gamecore::Puzzles::DrawingCompletion::RulerTurn;

void expectNear3(const Vector3& actual, const Vector3& expected, float tolerance = 1e-3f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// Bars of 100 from the base knee at (200, 300).
const Vector3 armBase(200, 300, 0);
const DrawingArm testArm(armBase, 100.0f);

TEST(DrawingArm, TheCentralKneeLiesOnTheClockwiseSideAtBarLengthFromBothKnees)
{
    struct Case
    {
        const char* name;
        Vector3 rulerKnee;
        Vector3 centralKnee;
    };
    const float h = std::sqrt(100.0f * 100.0f - 60.0f * 60.0f); // 80
    const Case cases[] = {
        // Right of the base knee: clockwise on screen is downward.
        {"right", {320, 300, 0}, {260, 300 + h, 0}},
        // Below the base knee: clockwise of "down" is to the left.
        {"below", {200, 420, 0}, {200 - h, 360, 0}},
        {"left", {80, 300, 0}, {140, 300 - h, 0}},
        // At full reach the bars lie in one line.
        {"stretched", {400, 300, 0}, {300, 300, 0}},
        // Folded right back the central knee stands a bar's length aside.
        {"nearly folded", {200.002f, 300, 0}, {200.001f, 400, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::optional<ArmPose> pose = testArm.pose(c.rulerKnee);
        ASSERT_TRUE(pose);
        expectNear3(pose->centralKnee, c.centralKnee);
        const Vector3 toCentral = pose->centralKnee - armBase;
        const Vector3 toRuler = c.rulerKnee - pose->centralKnee;
        EXPECT_NEAR(pose->baseBarAngle, std::atan2(toCentral.y, toCentral.x), 1e-5f);
        EXPECT_NEAR(pose->rulerBarAngle, std::atan2(toRuler.y, toRuler.x), 1e-5f);
        EXPECT_NEAR(toCentral.length(), 100.0f, 1e-2f);
        EXPECT_NEAR(toRuler.length(), 100.0f, 1e-2f);
    }
}

TEST(DrawingArm, KneesThatCoincideOrLieBeyondReachGiveNoNaN)
{
    // No direction: the caller keeps the central knee where it was.
    EXPECT_FALSE(testArm.pose(armBase));
    // A knee outside the reach lies flat on the line, as at full reach.
    const std::optional<ArmPose> beyond = testArm.pose({500, 300, 0});
    ASSERT_TRUE(beyond);
    expectNear3(beyond->centralKnee, {350, 300, 0});
}

TEST(DrawingArm, TheRulerKneeStaysWithinTwiceTheBarLength)
{
    struct Case
    {
        const char* name;
        Vector3 from;
        float dx, dy;
        Vector3 to;
    };
    const float edge = 200 / std::sqrt(2.0f);
    const Case cases[] = {
        {"within", {300, 300, 0}, 50, -20, {350, 280, 0}},
        {"onto the edge", {300, 300, 0}, 100, 0, {400, 300, 0}},
        {"straight beyond", {300, 300, 0}, 150, 0, {400, 300, 0}},
        {"sideways along the edge", {400, 300, 0}, 0, 200, {200 + edge, 300 + edge, 0}},
        {"back in", {400, 300, 0}, -30, 0, {370, 300, 0}},
        {"z is not moved", {300, 300, 4}, 10, 0, {310, 300, 4}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        expectNear3(testArm.moved(c.from, c.dx, c.dy), c.to);
    }
    // A saved knee from a longer arm is brought in along its direction.
    expectNear3(testArm.withinReach({200, 1000, 0}), {200, 500, 0});
}

TEST(KneeDrag, TheKneesCopyStaysOnTheScreenAndFollowsTheMouseBackFromTheEdge)
{
    struct Step
    {
        const char* name;
        Vector2 mouse;
        Vector2 change;
        bool moving;
    };
    // The knee at (900, 30), the mouse at (500, 500), the bottom limit 700.
    KneeDrag drag({500, 500}, {900, 30}, 700.0f);
    const Step steps[] = {
        {"to the right edge", {560, 500}, {50, 0}, true},
        {"beyond it", {600, 500}, {0, 0}, true},
        {"back: the copy moves back at once", {590, 500}, {-10, 0}, true},
        {"not moved", {590, 500}, {0, 0}, false},
        {"past the top", {590, 450}, {0, -30}, true},
        {"down from the top", {590, 460}, {0, 10}, true},
        {"past the bottom limit", {590, 1500}, {0, 690}, true},
        {"past the left edge", {-1000, 1500}, {-940, 0}, true},
    };
    for (const Step& s : steps)
    {
        SCOPED_TRACE(s.name);
        const KneeDrag::Step step = drag.moveTo(s.mouse);
        EXPECT_EQ(step.change, s.change);
        EXPECT_EQ(step.moving, s.moving);
    }
}

TEST(RulerTurn, TheRulerTurnsWithTheMouseWithinItsLimits)
{
    struct Step
    {
        const char* name;
        Vector2 mouse;
        float angle;
        bool turning;
    };
    // The knee at (100, 100), taken at (200, 100) while turned by 0.5.
    RulerTurn turn({100, 100}, {200, 100}, 0.5f);
    const Step steps[] = {
        {"not moved", {200, 100}, 0.5f, false},
        {"a quarter down", {200, 200}, 0.5f + pi / 4, true},
        {"the same again", {200, 200}, 0.5f + pi / 4, false},
        {"past the limit", {100, 200}, 1.58f, false},
        {"back within", {200, 150}, 0.5f + std::atan2(50.0f, 100.0f), true},
        // The directions' difference is not wrapped: past the negative x
        // axis the wanted angle leaps by a full turn, to the other limit.
        {"round past the far side", {0, 99}, -1.58f, false},
        {"back again", {200, 100}, 0.5f, true},
    };
    for (const Step& s : steps)
    {
        SCOPED_TRACE(s.name);
        const RulerTurn::Step step = turn.turnTo(s.mouse);
        EXPECT_NEAR(step.angle, s.angle, 1e-5f);
        EXPECT_EQ(step.turning, s.turning);
        EXPECT_EQ(turn.getPendingAngle(), step.angle);
    }
}

TEST(RulerTurn, TheLimitsThemselvesAreNotWithin)
{
    // Taken exactly at the limit and moved along it, the ruler stands still.
    RulerTurn turn({0, 0}, {100, 0}, 1.58f);
    const RulerTurn::Step step = turn.turnTo({200, 0});
    EXPECT_EQ(step.angle, 1.58f);
    EXPECT_FALSE(step.turning);
    // A press and a release without a move keep the angle.
    EXPECT_EQ(RulerTurn({0, 0}, {5, 5}, -0.25f).getPendingAngle(), -0.25f);
}
}
}
