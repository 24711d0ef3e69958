#include "math/func_catmull_rom.h"
#include "math/func_lerp.h"
#include "math/vector2.h"

#include <gtest/gtest.h>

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
