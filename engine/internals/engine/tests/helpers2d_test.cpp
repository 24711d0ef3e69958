/*
 * Checks the 2D helpers that read an object's texture size, test a point against a triangle and
 * carry a point from one triangle to another. The first test works on an object in a real Scene2d;
 * the geometry tests run tables of cases, mostly around the shared triangle kRight, with expected
 * values worked out by hand.
 */
#include "engine/internals/engine/helpers2d.h"
#include "engine/internals/engine/scene2d.h"
#include "engine/internals/engine/scene_object2d.h"
#include "engine/internals/engine/tests/render_test_world.h"
#include "engine/internals/engine/texture_inst.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace
{
TEST(TextureSizeTest, ReadsTheShownFrameAndNeverAnswersZeroForWidthOrHeight)
{
    Scene2d scene("sizes", 1024, 768);
    // Declared after the scene, so the object is destroyed before it.
    const std::unique_ptr<SceneObject2d> object(scene.createObject2d("object"));
    // Starting at 7 shows that the zeros below were written and not left over.
    unsigned width = 7;
    unsigned height = 7;
    Helpers::getTextureSize(*object, width, height);
    EXPECT_EQ(width, 0u);
    EXPECT_EQ(height, 0u);
    // Without a texture the single getters answer 1 where getTextureSize answers 0.
    EXPECT_EQ(Helpers::getTextureWidth(*object), 1u);
    EXPECT_EQ(Helpers::getTextureHeight(*object), 1u);

    // Unequal sides, so a swapped width and height would show.
    auto texture = RenderTestWorld::makeTexture("test/size_12x5", 12, 5, [](uint32_t, uint32_t) { return ~0u; });
    object->setTexture(texture->createInst().get());
    Helpers::getTextureSize(*object, width, height);
    EXPECT_EQ(width, 12u);
    EXPECT_EQ(height, 5u);
    EXPECT_EQ(Helpers::getTextureWidth(*object), 12u);
    EXPECT_EQ(Helpers::getTextureHeight(*object), 5u);
}

// A right triangle with legs of 10 along the axes, counter-clockwise in y-down.
constexpr Triangle2d kRight{{0, 0}, {10, 0}, {0, 10}};
const float kHalfSqrt2 = std::sqrt(0.5f);

TEST(PointInTriangleTest, InsideOnlyStrictlyWithinAllEdgesAndNeverNearTheFirst)
{
    // The distance is the smallest one to the three edge lines, not to the triangle: (20, 20) lies
    // 20 from both axes and about 21.2 from the long edge, so 20 is expected. A point 0.0005
    // inside the first edge counts as outside, though the same gap at the other two edges counts
    // as inside.
    const struct
    {
        const char* what;
        Triangle2d triangle;
        Vector2 point;
        bool inside;
        float distance;
    } cases[] = {
        {"well inside", kRight, {2, 3}, true, 2},
        {"other winding", {{0, 0}, {0, 10}, {10, 0}}, {2, 3}, true, 2},
        {"outside, beyond the long edge", kRight, {20, 20}, false, 20},
        {"outside, below the first edge", kRight, {2, -1}, false, 1},
        {"0.0005 inside the first edge", kRight, {2, 0.0005f}, false, 0.0005f},
        {"on the first edge", kRight, {5, 0}, false, 0},
        {"on the second edge", kRight, {5, 5}, false, 0},
        {"on the third edge", kRight, {0, 5}, false, 0},
        {"at a corner", kRight, {10, 0}, false, 0},
        {"0.0005 inside the second edge", kRight, {5 - 0.0005f * kHalfSqrt2, 5 - 0.0005f * kHalfSqrt2}, true, 0.0005f},
        {"0.0005 inside the third edge", kRight, {0.0005f, 3}, true, 0.0005f},
        {"degenerate", {{0, 0}, {10, 0}, {20, 0}}, {5, 5}, false, 5},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(pointInTriangle(c.triangle, c.point), c.inside);
        // No expected distance is near -1, so a result left unwritten fails.
        float distance = -1.0f;
        EXPECT_EQ(pointInTriangle(c.triangle, c.point, &distance), c.inside);
        // The fast inverse square root is good to about a thousandth.
        EXPECT_NEAR(distance, c.distance, 2e-3f * std::max(1.0f, c.distance) + 1e-5f);
    }
}

TEST(MapPointBetweenTrianglesTest, KeepsBarycentricCoordinates)
{
    // kRight turned a quarter about the origin and moved by (100, 50).
    const Triangle2d turned{{100, 50}, {100, 60}, {90, 50}};
    // Point (2, 3) lies 0.2 along the first leg and 0.3 along the second, which gives (0.2 * 40,
    // 0.3 * 20) = (8, 6) here and (100 - 3, 50 + 2) = (97, 52) in `turned`.
    const Triangle2d stretched{{0, 0}, {40, 0}, {0, 20}};
    const struct
    {
        Triangle2d target;
        Vector2 point;
        Vector2 expected;
    } cases[] = {
        {turned, {0, 0}, {100, 50}},
        {turned, {10, 0}, {100, 60}},
        {turned, {0, 10}, {90, 50}},
        {turned, {2, 3}, {97, 52}},
        {stretched, {2, 3}, {8, 6}},
        {stretched, {5, 5}, {20, 10}},
        {stretched, {-10, 0}, {-40, 0}}, // outside maps outside
        {kRight, {3.25f, 1.5f}, {3.25f, 1.5f}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.point.x << "," << c.point.y);
        const Vector2 mapped = mapPointBetweenTriangles(kRight, c.target, c.point);
        EXPECT_NEAR(mapped.x, c.expected.x, 1e-4f);
        EXPECT_NEAR(mapped.y, c.expected.y, 1e-4f);
    }
}
}
