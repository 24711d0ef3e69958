#include "engine/internals/logger/testing/log_capture.h"
#include "engine/internals/math/func_arc2d.h"
#include "engine/internals/math/func_catmull_rom.h"
#include "engine/internals/math/func_lerp.h"
#include "engine/internals/math/vector2.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace
{
void expectNear(const Vector2& actual, const Vector2& expected)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-4f);
    EXPECT_NEAR(actual.y, expected.y, 1e-4f);
}

TEST(FuncTest, TheLineRunsFromItsStartToItsEndEvenly)
{
    const Math::FuncLerp<Vector2> line({10.0f, 20.0f}, {30.0f, -20.0f});
    expectNear(line(0.0f), {10.0f, 20.0f});
    expectNear(line(0.25f), {15.0f, 10.0f});
    expectNear(line(1.0f), {30.0f, -20.0f});
}

// Four points on a line an even step apart: the segment is the plain line
// between the middle two; bent outer points pull it off the chord.
TEST(FuncTest, TheCatmullRomSegmentJoinsItsInnerPointsAlongTheOuterOnesTangents)
{
    const Math::FuncCatmullRom<Vector2> straight({0.0f, 0.0f}, {1.0f, 0.0f}, {2.0f, 0.0f}, {3.0f, 0.0f});
    for (const float t : {0.0f, 0.3f, 0.5f, 1.0f})
        expectNear(straight(t), {1.0f + t, 0.0f});

    const Math::FuncCatmullRom<Vector2> bent({0.0f, 10.0f}, {0.0f, 0.0f}, {10.0f, 0.0f}, {10.0f, 10.0f});
    expectNear(bent(0.0f), {0.0f, 0.0f});
    expectNear(bent(1.0f), {10.0f, 0.0f});
    // 0.5·(2·P1 + (P2−P0)/2 + (2·P0−5·P1+4·P2−P3)/4 + (3·P1−P0−3·P2+P3)/8) at t = 1/2.
    expectNear(bent(0.5f), {5.0f, -1.25f});
}
}

// Apart from the other math tests' constants, which share a unity source.
namespace ArcTesting
{
constexpr float pi = std::numbers::pi_v<float>;
constexpr float degree = pi / 180.0f;

Vector2 onCircle(const Vector2& center, float radius, float angle)
{
    return center + Vector2(std::cos(angle), std::sin(angle)) * radius;
}

// Distances 40 and 42 average to 41: each end sits on that circle at its
// point's angle, a unit off the point along the radius. Past 1 (or below 0)
// the arc runs on around the circle rather than stopping.
TEST(FuncArc2dTest, TheArcsEndsLieOnTheMeanRadiusAtTheAnglesOfItsPoints)
{
    const Vector2 c(100.0f, 50.0f);
    const float from = 20.0f * degree;
    const float to = 80.0f * degree;
    LogCapture capture;
    const Math::FuncArc2d arc = Math::FuncArc2d::between(c, onCircle(c, 40.0f, from), onCircle(c, 42.0f, to));
    EXPECT_EQ(capture.lines(), std::vector<std::string>{});
    EXPECT_FLOAT_EQ(arc.getRadius(), 41.0f);
    const struct
    {
        float t;
        float angle;
    } cases[] = {{0.0f, from}, {1.0f, to}, {0.5f, 50.0f * degree}, {2.0f, 140.0f * degree}, {-0.5f, -10.0f * degree}};
    for (const auto& k : cases)
    {
        SCOPED_TRACE(k.t);
        const Vector2 point = arc(k.t);
        EXPECT_NEAR((point - c).length(), 41.0f, 1e-3f);
        EXPECT_NEAR(std::atan2(point.y - c.y, point.x - c.x), k.angle, 1e-5f);
    }
}

// Points at unlike distances are still joined, on the mean radius, after a
// logged failed check; so is a point that is no number, its angle still a number.
TEST(FuncArc2dTest, PointsAtUnlikeDistancesOrNoPointAtAllAreJoinedAfterAFailedCheck)
{
    const Vector2 c(0.0f, 0.0f);
    LogCapture capture;
    const Math::FuncArc2d arc = Math::FuncArc2d::between(c, {40.0f, 0.0f}, {0.0f, 46.0f});
    EXPECT_TRUE(capture.hasFailedCheck("fabsf(r1 - r2) < 3.0f", "Math::FuncArc2d::between"));
    EXPECT_EQ(capture.lines().size(), 1u);
    EXPECT_FLOAT_EQ(arc.getRadius(), 43.0f);
    expectNear(arc(0.0f), {43.0f, 0.0f});
    expectNear(arc(1.0f), {0.0f, 43.0f});

    capture.clear();
    const Math::FuncArc2d noNumber = Math::FuncArc2d::between(c, {0.0f, 40.0f}, {std::nanf(""), 40.0f});
    EXPECT_TRUE(capture.hasFailedCheck("fabsf(r1 - r2) < 3.0f"));
    EXPECT_FALSE(std::isnan(noNumber.getAngleFrom()) || std::isnan(noNumber.getAngleTo()));
}

// Angles run from -pi to pi (y down, so positive is below the centre); a
// pair more than half a turn apart takes the shorter way by moving the larger
// angle down a turn, and exactly half a turn keeps both as found.
TEST(FuncArc2dTest, TheArcTakesTheShorterWayRoundAndKeepsExactlyHalfATurn)
{
    const Vector2 c(300.0f, 200.0f);
    const float r = 60.0f;
    struct Case
    {
        const char* name;
        Vector2 from;
        Vector2 to;
        float angleFrom;
        float angleTo;
        float tolerance;
    };
    const Case cases[] = {
        {"170 to -170 degrees: through 180", onCircle(c, r, 170.0f * degree), onCircle(c, r, -170.0f * degree),
         -190.0f * degree, -170.0f * degree, 1e-5f},
        {"-170 to 170 degrees: back through 180", onCircle(c, r, -170.0f * degree), onCircle(c, r, 170.0f * degree),
         -170.0f * degree, -190.0f * degree, 1e-5f},
        {"10 to 80 degrees: as found", onCircle(c, r, 10.0f * degree), onCircle(c, r, 80.0f * degree), 10.0f * degree,
         80.0f * degree, 1e-5f},
        {"-80 to 80 degrees: through 0", onCircle(c, r, -80.0f * degree), onCircle(c, r, 80.0f * degree),
         -80.0f * degree, 80.0f * degree, 1e-5f},
        {"-100 to 100 degrees: through 180", onCircle(c, r, -100.0f * degree), onCircle(c, r, 100.0f * degree),
         -100.0f * degree, -260.0f * degree, 1e-5f},
        {"right to left: half a turn", c + Vector2(r, 0.0f), c - Vector2(r, 0.0f), 0.0f, pi, 0.0f},
        {"left to right: half a turn", c - Vector2(r, 0.0f), c + Vector2(r, 0.0f), pi, 0.0f, 0.0f},
        {"below to above: half a turn", c + Vector2(0.0f, r), c - Vector2(0.0f, r), pi / 2.0f, -pi / 2.0f, 0.0f},
        {"above to below: half a turn", c - Vector2(0.0f, r), c + Vector2(0.0f, r), -pi / 2.0f, pi / 2.0f, 0.0f},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.name);
        const Math::FuncArc2d arc = Math::FuncArc2d::between(c, k.from, k.to);
        EXPECT_NEAR(arc.getAngleFrom(), k.angleFrom, k.tolerance);
        EXPECT_NEAR(arc.getAngleTo(), k.angleTo, k.tolerance);
        EXPECT_LE(std::fabs(arc.getAngleTo() - arc.getAngleFrom()), pi);
    }
}

// Straight beside the centre the normalised x is 1 or -1, where a fast or
// rounded normalisation may land a hair outside and acos gives NaN; a point
// on the centre itself has no direction and counts as a quarter turn.
TEST(FuncArc2dTest, PointsStraightBesideOrOnTheCentreGiveTheirAnglesWithoutNaN)
{
    const Vector2 c(10.0f, 10.0f);
    struct Case
    {
        float distance;
        Vector2 direction;
        float angle;
    };
    const Case cases[] = {
        {69.3531265f, {1.0f, 0.0f}, 0.0f},
        {69.3531265f, {-1.0f, 0.0f}, pi},
        {60.0f, {1.0f, 0.0f}, 0.0f},
        {1e-3f, {-1.0f, 0.0f}, pi},
        {1e-30f, {1.0f, 0.0f}, pi / 2.0f}, // too close to square: taken as on the
                                           // centre
        {0.0f, {1.0f, 0.0f}, pi / 2.0f},
    };
    LogCapture capture;
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.distance * k.direction.x);
        const Vector2 from = c + k.direction * k.distance;
        const Math::FuncArc2d arc = Math::FuncArc2d::between(c, from, from);
        EXPECT_EQ(arc.getAngleFrom(), k.angle);
        for (const float t : {0.0f, 0.5f, 1.0f})
            EXPECT_FALSE(std::isnan(arc(t).x) || std::isnan(arc(t).y)) << t;
    }
    EXPECT_EQ(capture.lines(), std::vector<std::string>{});
}
}
