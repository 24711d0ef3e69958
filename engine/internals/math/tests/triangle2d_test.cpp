/*
 * Checks whether a point lies in a triangle, with its distance from the nearest edge line, and the
 * transfer of a point from one triangle to another by its barycentric weights. Flat triangles are
 * covered for both.
 */
#include "engine/internals/math/triangle2d.h"

#include <gtest/gtest.h>

namespace
{
// A right triangle with two edges on the axes. The long edge lies on x + y = 10, so a point is |x
// + y - 10| / √2 away from that line: 1.4142 for (6, 6).
const Vector2 a{0, 0};
const Vector2 b{10, 0};
const Vector2 c{0, 10};

TEST(PointInTriangleTest, InsideOnlyWhenOnTheSameSideOfAllThreeEdges)
{
    const struct
    {
        const char* what;
        Vector2 point;
        bool inside;
        float distance;
    } cases[] = {
        {"well inside", {2, 3}, true, 2.0f},
        {"inside near the long edge", {4.9f, 4.9f}, true, 0.1414f},
        {"beyond the long edge", {6, 6}, false, 1.4142f},
        {"beside the triangle, across the line c→a", {-1, 5}, false, 1.0f},
        {"on the line a→b", {5, 0}, false, 0.0f},
        {"within the tolerance of a→b", {5, 0.0009f}, false, 0.0009f},
        {"just beyond the tolerance of a→b", {5, 0.002f}, true, 0.002f},
        {"on the line c→a", {0, 5}, false, 0.0f},
        {"on the extension of a→b, far away", {30, 0}, false, 0.0f},
    };
    // Exchanging a and b negates all three signed distances, which still agree in sign, and keeps
    // the line a→b, the one with the tolerance.
    for (const auto& testCase : cases)
    {
        SCOPED_TRACE(testCase.what);
        float distance = -1.0f;
        EXPECT_EQ(Math::isPointInTriangle2d(testCase.point, a, b, c, distance), testCase.inside);
        EXPECT_NEAR(distance, testCase.distance, 0.001f);
        // The other winding over the same first edge line.
        EXPECT_EQ(Math::isPointInTriangle2d(testCase.point, b, a, c, distance), testCase.inside);
    }
}

TEST(PointInTriangleTest, AFlatTriangleHoldsNothing)
{
    float distance = -1.0f;
    EXPECT_FALSE(Math::isPointInTriangle2d({1, 1}, {0, 0}, {2, 2}, {4, 4}, distance));
    EXPECT_FLOAT_EQ(distance, 0.0f);
    // All corners coincide, so each edge has no length and counts as distance 0, though the point
    // itself is elsewhere.
    EXPECT_FALSE(Math::isPointInTriangle2d({1, 1}, {3, 3}, {3, 3}, {3, 3}, distance));
    EXPECT_FLOAT_EQ(distance, 0.0f);
}

TEST(BarycentricTransferTest, KeepsTheWeightsAndExtrapolatesOutside)
{
    // Ten units of x become +40 in y, and ten units of y become -20 in x. So (2, 5) goes to (100 -
    // 10, 100 + 8) = (90, 108).
    const Vector2 toA{100, 100};
    const Vector2 toB{100, 140};
    const Vector2 toC{80, 100};
    const struct
    {
        const char* what;
        Vector2 point;
        Vector2 expected;
    } cases[] = {
        {"a corner", {0, 10}, {80, 100}},
        {"the middle of an edge", {5, 0}, {100, 120}},
        {"inside", {2, 5}, {90, 108}},
        {"outside, by the same map", {-10, 0}, {100, 60}},
    };
    for (const auto& testCase : cases)
    {
        SCOPED_TRACE(testCase.what);
        const Vector2 moved = Math::transferPointBarycentric2d(testCase.point, a, b, c, toA, toB, toC);
        EXPECT_NEAR(moved.x, testCase.expected.x, 1e-4f);
        EXPECT_NEAR(moved.y, testCase.expected.y, 1e-4f);
    }
}

TEST(BarycentricTransferTest, ToTheSameTriangleIsTheIdentity)
{
    // Below the triangle, so one weight is negative: 1.425, 0.325 and -0.75 for a, b and c.
    const Vector2 p{3.25f, -7.5f};
    const Vector2 moved = Math::transferPointBarycentric2d(p, a, b, c, a, b, c);
    EXPECT_NEAR(moved.x, p.x, 1e-5f);
    EXPECT_NEAR(moved.y, p.y, 1e-5f);
}

TEST(BarycentricTransferTest, AFlatSourceTriangleMovesThePointWithItsFirstCorner)
{
    // The shift is toA - a = (5, 5), giving (6, 7); the other two target corners have no
    // influence.
    const Vector2 moved = Math::transferPointBarycentric2d({1, 2}, {0, 0}, {1, 1}, {2, 2}, {5, 5}, {6, 9}, {0, 3});
    EXPECT_EQ(moved, (Vector2{6, 7}));
}
}
