/*
 * Checks quaternion rotations against hand-worked axis images and against compositions of simple
 * turns. The tests fix the conventions first: positive turns are right-handed and a product
 * rotates by its first operand first. The Euler, slerp and two-vector tests build on these.
 * Comparisons are by component, so they check the sign of the quaternion too, not just the
 * rotation it stands for.
 */
#include "engine/internals/math/tests/math_expectations.h"

#include "engine/internals/math/matrix44.h"
#include "engine/internals/math/quaternion.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
Quaternion rotationX(float angle)
{
    return Quaternion::fromAxisAngle(Math::axisX, angle);
}
Quaternion rotationY(float angle)
{
    return Quaternion::fromAxisAngle(Math::axisY, angle);
}
Quaternion rotationZ(float angle)
{
    return Quaternion::fromAxisAngle(Math::axisZ, angle);
}

// Gives the same rotation with the opposite sign, which the slerp tests use to force the
// shorter-arc choice.
Quaternion negated(const Quaternion& q)
{
    return {-q.x, -q.y, -q.z, -q.w};
}

TEST(QuaternionTest, PositiveTurnAboutZCarriesXOntoY)
{
    // The three checks follow the right-handed cycle X to Y, Y to Z, Z to X; one reversed sign in
    // the rotation breaks at least one of them.
    expectNear(Quaternion::fromRotationZ(quarterTurn).rotate(Math::axisX), Math::axisY, 1e-6f);
    expectNear(rotationX(quarterTurn).rotate(Math::axisY), Math::axisZ, 1e-6f);
    expectNear(rotationY(quarterTurn).rotate(Math::axisZ), Math::axisX, 1e-6f);
}

TEST(QuaternionTest, MultiplyRotatesByTheFirstOperandFirst)
{
    const Quaternion aboutZ = rotationZ(quarterTurn);
    const Quaternion aboutX = rotationX(quarterTurn);

    // X turns to Y about Z, and Y then turns to Z about X.
    expectNear(Quaternion::multiply(aboutZ, aboutX).rotate(Math::axisX), Math::axisZ, 1e-6f);
    // About X first leaves X alone; Z then turns it to Y.
    expectNear(Quaternion::multiply(aboutX, aboutZ).rotate(Math::axisX), Math::axisY, 1e-6f);
}

TEST(QuaternionTest, RotatingByAProductEqualsRotatingInTurn)
{
    // Both axes have unit length: 0.36 + 0.64 and 0.0784 + 0.9216 are each 1. Neither lies on a
    // world axis, so the two turns do not commute and a swapped order is noticed.
    const Quaternion a = Quaternion::fromAxisAngle(Vector3(0.6f, 0.0f, 0.8f), 1.1f);
    const Quaternion b = Quaternion::fromAxisAngle(Vector3(0.0f, 0.28f, 0.96f), -2.3f);
    const Vector3 v(0.3f, -1.5f, 2.0f);
    expectNear(Quaternion::multiply(a, b).rotate(v), b.rotate(a.rotate(v)), 1e-5f);

    Vector3 out;
    Quaternion::multiply(a, b).rotateInto(v, out);
    expectNear(out, b.rotate(a.rotate(v)), 1e-5f);
}

TEST(QuaternionTest, RotateAroundXPutsTheTurnAboutXFirst)
{
    Quaternion q = rotationZ(quarterTurn);
    q.rotateAroundX(quarterTurn);
    // Y turns to Z about X first, and Z stays under the turn about Z.
    expectNear(q.rotate(Math::axisY), Math::axisZ, 1e-6f);

    const Quaternion start = Quaternion::fromAxisAngle(Vector3(0.0f, 0.6f, 0.8f), 0.7f);
    // rotateAroundX changes the quaternion in place, so the start value is kept apart for the
    // comparison.
    Quaternion turned = start;
    turned.rotateAroundX(-1.3f);
    expectNear(turned, Quaternion::multiply(rotationX(-1.3f), start), 1e-6f);
}

struct EulerCase
{
    float ax;
    float ay;
    float az;
};

constexpr EulerCase eulerCases[] = {
    {0.0f, 0.0f, 0.0f}, {0.5f, 0.0f, 0.0f},   {0.0f, -0.7f, 0.0f}, {0.0f, 0.0f, 2.5f},
    {0.3f, 0.4f, 0.5f}, {-2.0f, 1.2f, -3.0f}, {3.0f, -1.5f, 1.0f}, {-0.1f, 0.2f, -0.3f},
};

TEST(QuaternionTest, FromEulerAppliesXThenYThenZ)
{
    for (const EulerCase& c : eulerCases)
    {
        // The nesting spells out the order: X is the innermost first operand, then Y, then Z.
        const Quaternion composed =
            Quaternion::multiply(Quaternion::multiply(rotationX(c.ax), rotationY(c.ay)), rotationZ(c.az));
        expectNear(Quaternion::fromEuler(c.ax, c.ay, c.az), composed, 1e-6f);
    }
}

TEST(QuaternionTest, FromEulerAboutZAloneIsFromRotationZ)
{
    for (const float angle : {0.0f, 0.4f, -1.0f, 3.0f})
        expectNear(Quaternion::fromEuler(0.0f, 0.0f, angle), Quaternion::fromRotationZ(angle), 1e-7f);
}

TEST(QuaternionTest, ToEulerGivesBackTheAnglesWhileYStaysBelowAQuarterTurn)
{
    for (const EulerCase& c : eulerCases)
    {
        float ax = 0.0f;
        float ay = 0.0f;
        float az = 0.0f;
        Quaternion::toEuler(Quaternion::fromEuler(c.ax, c.ay, c.az), ax, ay, az);
        EXPECT_NEAR(ax, c.ax, 1e-4f);
        EXPECT_NEAR(ay, c.ay, 1e-4f);
        EXPECT_NEAR(az, c.az, 1e-4f);
    }
}

TEST(QuaternionTest, ToEulerStaysFiniteAtAQuarterTurnAboutY)
{
    // Slightly over unit length, so the sine of the Y angle rounds past 1.
    const Quaternion q(0.0f, 0.70710683f, 0.0f, 0.70710683f);
    // Guards the premise: 2 * 0.70710683² is about 1.0000001, and an arc sine of that without
    // clamping is NaN. If the constants rounded to 1 or less, the test would prove nothing.
    ASSERT_GT(2.0f * q.y * q.w, 1.0f);
    float ax = 0.0f;
    float ay = 0.0f;
    float az = 0.0f;
    Quaternion::toEuler(q, ax, ay, az);
    EXPECT_FLOAT_EQ(ay, quarterTurn);
    EXPECT_TRUE(std::isfinite(ax));
    EXPECT_TRUE(std::isfinite(az));
}

TEST(QuaternionTest, SlerpKeepsBothEnds)
{
    const Quaternion q0 = Quaternion::fromEuler(0.3f, -0.2f, 1.0f);
    const Quaternion q1 = Quaternion::fromEuler(-1.0f, 0.5f, 2.0f);
    expectNear(Quaternion::slerp(q0, q1, 0.0f), q0, 1e-6f);
    expectNear(Quaternion::slerp(q0, q1, 1.0f), q1, 1e-6f);

    // On the far side of the sphere the shorter arc ends at -q1.
    const Quaternion far = negated(q1);
    // The negative dot product confirms that far lies beyond a quarter of the sphere from q0;
    // without it the next line would not exercise the sign flip.
    ASSERT_LT(Math::dot(q0, far), 0.0f);
    expectNear(Quaternion::slerp(q0, far, 1.0f), q1, 1e-6f);
}

TEST(QuaternionTest, SlerpOfEqualRotationsReturnsThatRotation)
{
    const Quaternion q = Quaternion::fromEuler(0.1f, 0.9f, -0.4f);
    for (const float t : {0.0f, 0.3f, 0.5f, 1.0f})
    {
        // The angle between the ends is 0, and the usual slerp weights divide by its sine, so this
        // case needs a way round 0 / 0. With the negated end the result must still be q and not
        // -q, as the first operand sets the sign.
        expectNear(Quaternion::slerp(q, q, t), q, 1e-6f);
        expectNear(Quaternion::slerp(q, negated(q), t), q, 1e-6f);
    }
}

TEST(QuaternionTest, SlerpHalfwayLiesOnTheArc)
{
    // The arc cosine is approximated, so the midpoint is near, not at, the exact one.
    const Quaternion mid = Quaternion::slerp(Quaternion(), rotationZ(quarterTurn), 0.5f);
    // The exact midpoint is a turn of 45 degrees: z is about 0.383 and w about 0.924.
    expectNear(mid, rotationZ(quarterTurn / 2.0f), 0.01f);
    // Both ends have x and y of exactly 0, so a weighted sum of them keeps these at 0 however the
    // weights are approximated.
    EXPECT_EQ(mid.x, 0.0f);
    EXPECT_EQ(mid.y, 0.0f);
}

// The vectors need not be unit length; expected is compared with its sign.
struct TwoVectorsCase
{
    Vector3 from;
    Vector3 to;
    Quaternion expected;
};

TEST(QuaternionTest, FromTwoVectorsGivesTheShortestRotation)
{
    // A quarter turn has half-angle 45 degrees, whose sine and cosine are both this value.
    const float h = std::sqrt(0.5f);
    // For opposite vectors each perpendicular axis gives a valid half turn, so the table fixes
    // which one is taken: Z for X, -Z for Y and Y for Z. The last two rows show that length does
    // not matter.
    const TwoVectorsCase cases[] = {
        {{0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 0.0f, 1.0f}},
        {{1.0f, 0.0f, 0.0f}, {-1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f, 0.0f}},
        {{0.0f, 1.0f, 0.0f}, {0.0f, -1.0f, 0.0f}, {0.0f, 0.0f, -1.0f, 0.0f}},
        {{0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, -1.0f}, {0.0f, 1.0f, 0.0f, 0.0f}},
        {{2.0f, 0.0f, 0.0f}, {0.0f, 3.0f, 0.0f}, {0.0f, 0.0f, h, h}},
        {{0.0f, 5.0f, 0.0f}, {0.0f, 0.0f, 5.0f}, {h, 0.0f, 0.0f, h}},
    };
    for (const TwoVectorsCase& c : cases)
        expectNear(Quaternion::fromTwoVectors(c.from, c.to), c.expected, 1e-6f);
}

TEST(QuaternionTest, FromTwoVectorsTurnsFromOntoTo)
{
    const Vector3 pairs[][2] = {
        {{1.0f, 2.0f, 3.0f}, {-3.0f, 0.5f, 1.0f}},
        {{0.0f, 0.1f, 0.0f}, {40.0f, 0.0f, -3.0f}},
        // Opposite, and normalising leaves the dot product a rounding step above -1.
        {{-1.0f, -1.0f, 0.2f}, {1.0f, 1.0f, -0.2f}},
        {{0.5f, 0.5f, 0.7071068f}, {-0.5f, -0.5f, -0.7071068f}},
    };
    for (const auto& pair : pairs)
    {
        const Quaternion q = Quaternion::fromTwoVectors(pair[0], pair[1]);
        // The rotation must be of unit length even when the inputs are as unlike as 0.1 and 40.
        EXPECT_NEAR(Math::dot(q, q), 1.0f, 1e-5f);
        // Only directions are compared, so both vectors are normalised first.
        expectNear(q.rotate(pair[0] / pair[0].length()), pair[1] / pair[1].length(), 1e-5f);
    }
}

TEST(QuaternionTest, FromDirectionPointsLocalZFromAToB)
{
    // The last pair runs along -Y, where a basis built with Y as a fixed up vector would have a
    // zero cross product.
    const Vector3 ends[][2] = {
        {{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 4.0f}},
        {{0.0f, 0.0f, 0.0f}, {1.0f, 2.0f, 3.0f}},
        {{1.0f, 1.0f, 1.0f}, {-2.0f, 1.5f, 0.0f}},
        {{0.0f, 0.0f, 0.0f}, {0.0f, -7.0f, 0.0f}},
    };
    for (const auto& end : ends)
    {
        // The direction is the second point minus the first. The matrix builders use the opposite
        // order, first minus second, so arguments cannot be carried over from one to the other
        // unchanged.
        Vector3 direction = end[1] - end[0];
        direction = direction / direction.length();
        expectNear(Quaternion::fromDirection(end[0], end[1]).rotate(Math::axisZ), direction, 0.003f);
    }
}
}
