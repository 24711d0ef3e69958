/*
 * Checks how an axis-aligned box starts empty, grows by points, boxes and transformed boxes, and
 * answers containment. The empty state is the thread through the tests: its inverted corners let
 * the first point become both corners, and an empty box added to another must change nothing.
 */
#include "engine/internals/math/tests/math_expectations.h"

#include "engine/internals/math/aabb.h"
#include "engine/internals/math/matrix44.h"

#include <gtest/gtest.h>

#include <numbers>

namespace
{
TEST(AabbTest, NewBoxIsEmptyWithCornersAtTheLargestFloat)
{
    const Aabb box;
    EXPECT_EQ(box.min_, Vector3(3.4028235e38f, 3.4028235e38f, 3.4028235e38f));
    EXPECT_EQ(box.max_, Vector3(-3.4028235e38f, -3.4028235e38f, -3.4028235e38f));
    EXPECT_FALSE(box.isValid());
    EXPECT_FALSE(box.contains(Vector3()));
}

TEST(AabbTest, AddingAPointToTheEmptyBoxGivesThatPoint)
{
    Aabb box;
    box.addPoint(Vector3(1, -2, 3));
    EXPECT_EQ(box.min_, Vector3(1, -2, 3));
    EXPECT_EQ(box.max_, Vector3(1, -2, 3));
    EXPECT_TRUE(box.isValid());

    box.addPoint(Vector3(-1, 5, 3));
    EXPECT_EQ(box, Aabb(Vector3(-1, -2, 3), Vector3(1, 5, 3)));
}

TEST(AabbTest, ContainsIsInclusiveOnEveryFace)
{
    const Aabb box(Vector3(0, 0, 0), Vector3(1, 2, 3));
    EXPECT_TRUE(box.contains(Vector3(0, 0, 0)));
    EXPECT_TRUE(box.contains(Vector3(1, 2, 3)));
    EXPECT_TRUE(box.contains(Vector3(0.5f, 2, 0)));
    // Just past a face is outside: there is no tolerance to hide a wrong comparison.
    EXPECT_FALSE(box.contains(Vector3(1.0001f, 1, 1)));
    EXPECT_FALSE(box.contains(Vector3(0.5f, 1, -0.0001f)));
    EXPECT_EQ(box.getCenter(), Vector3(0.5f, 1, 1.5f));
}

TEST(AabbTest, AddBoxIgnoresAnEmptyBox)
{
    Aabb box(Vector3(0, 0, 0), Vector3(1, 1, 1));
    box.addBox(Aabb());
    EXPECT_EQ(box, Aabb(Vector3(0, 0, 0), Vector3(1, 1, 1)));

    // This box sticks out in two places only, so min x goes from 0 to -1 and max z from 1 to 4.
    box.addBox(Aabb(Vector3(-1, 0.5f, 0.5f), Vector3(0.5f, 0.5f, 4)));
    EXPECT_EQ(box, Aabb(Vector3(-1, 0, 0), Vector3(1, 1, 4)));

    Aabb empty;
    empty.addBox(Aabb());
    EXPECT_FALSE(empty.isValid());
}

TEST(AabbTest, AddTransformedBoxGrowsByAllEightCorners)
{
    // A quarter turn about Z followed by a shift: x becomes y, y becomes -x.
    Matrix44 transform = Matrix44::fromQuaternion(Quaternion::fromRotationZ(std::numbers::pi_v<float> / 2.0f));
    transform.m[3][0] = 10.0f;

    Aabb box;
    // The corner (2, 1, 1) turns to (-1, 2, 1) and shifts to (9, 2, 1), while the origin lands on
    // (10, 0, 0). Transforming just the min and max corners would not do for a general rotation.
    box.addTransformedBox(transform, Aabb(Vector3(0, 0, 0), Vector3(2, 1, 1)));
    expectNear(box.min_, Vector3(9, 0, 0), 1e-5f);
    expectNear(box.max_, Vector3(10, 2, 1), 1e-5f);

    // The corners of an empty box must not be transformed and added, or the target would grow to
    // huge values.
    Aabb untouched;
    untouched.addTransformedBox(transform, Aabb());
    EXPECT_EQ(untouched, Aabb());
}
}
