/*
 * Pins down the matrix conventions: row vectors multiplied from the left, translation in row 3,
 * and products that apply their first operand first. Further tests check conversion to and from
 * quaternions, inversion, the bases built from a direction, and the two projections. Most expected
 * values are worked out independently of the matrix code or by a round trip, so a transposed
 * layout or a swapped operand order shows up as a failure.
 */
#include "engine/internals/math/tests/math_expectations.h"

#include "engine/internals/logger/testing/log_capture.h"
#include "engine/internals/math/matrix44.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// With row vectors the shift sits in the last row, where a point's implied w of 1 picks it up.
Matrix44 translation(float x, float y, float z)
{
    return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1};
}

// v * M for a full row vector (x, y, z, w).
void transformRow(const Matrix44& m, const float v[4], float out[4])
{
    // Column 3 is included here, unlike in transformPoint, so the result carries the w that a
    // perspective divide needs.
    for (int j = 0; j < 4; ++j)
        out[j] = v[0] * m.m[0][j] + v[1] * m.m[1][j] + v[2] * m.m[2][j] + v[3] * m.m[3][j];
}

TEST(Matrix44Test, ConstructorStoresRowZeroFirst)
{
    const Matrix44 m(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    for (unsigned i = 0; i < 4; ++i)
        for (unsigned j = 0; j < 4; ++j)
        {
            // Element (1, 2), for example, must be 4 * 1 + 2 = 6; a column-first layout would give
            // 9.
            EXPECT_EQ(m.m[i][j], static_cast<float>(4 * i + j));
            EXPECT_EQ(m(i, j), static_cast<float>(4 * i + j));
        }
    EXPECT_EQ(Matrix44(), Matrix44(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1));
}

TEST(Matrix44Test, ElementIndexOutOfRangeIsAFailedCheck)
{
    LogCapture capture;
    Matrix44 m;
    m(2, 1) = 7.0f;
    EXPECT_EQ(m.m[2][1], 7.0f);
    EXPECT_TRUE(capture.lines().empty());

    // The failed check does not end the call: row 4 is answered with an element that exists, here
    // m[3][3], and the report goes to the capture.
    EXPECT_EQ(m(4, 3), m.m[3][3]);
    EXPECT_TRUE(capture.hasFailedCheck("i < 4 && j < 4", "Matrix44::operator()"));
}

TEST(Matrix44Test, PointsAreRowVectorsWithTranslationInRowThree)
{
    // Each result is scale plus shift: 2 + 10, 3 + 20 and 4 + 30. Small integers are exact in
    // float, hence the zero tolerance.
    const Matrix44 m(2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 10, 20, 30, 1);
    expectNear(m.transformPoint(Vector3(1, 1, 1)), Vector3(12, 23, 34), 0.0f);

    // Column 3 is not read.
    Matrix44 projective = m;
    projective.m[0][3] = 5.0f;
    projective.m[3][3] = 9.0f;
    expectNear(projective.transformPoint(Vector3(1, 1, 1)), Vector3(12, 23, 34), 0.0f);
}

TEST(Matrix44Test, MultiplyAppliesTheFirstOperandFirst)
{
    const Matrix44 turn = Matrix44::fromQuaternion(Quaternion::fromRotationZ(quarterTurn));
    const Matrix44 shift = translation(10, 0, 0);
    // Turning first takes X to (0, 1, 0), and the shift then gives (10, 1, 0). Below, shifting
    // first gives (11, 0, 0), which the turn carries to (0, 11, 0).
    expectNear(Matrix44::multiply(turn, shift).transformPoint(Math::axisX), Vector3(10, 1, 0), 1e-6f);
    expectNear(Matrix44::multiply(shift, turn).transformPoint(Math::axisX), Vector3(0, 11, 0), 1e-5f);
}

TEST(Matrix44Test, FromQuaternionRotatesAsTheQuaternionDoes)
{
    const Quaternion rotations[] = {Quaternion(), Quaternion::fromRotationZ(0.7f),
                                    Quaternion::fromEuler(0.3f, -1.2f, 2.2f),
                                    Quaternion::fromAxisAngle(Vector3(0.48f, 0.6f, 0.64f), 2.9f)};
    // The three axes read out the rows of the rotation one at a time; the last point mixes them
    // with unequal weights and signs.
    const Vector3 points[] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1.5f, -2.0f, 0.25f}};
    for (const Quaternion& q : rotations)
        for (const Vector3& p : points)
            expectNear(Matrix44::fromQuaternion(q).transformPoint(p), q.rotate(p), 1e-5f);
}

TEST(Matrix44Test, ToQuaternionInvertsFromQuaternionOnEveryBranch)
{
    const Quaternion rotations[] = {
        Quaternion(),
        Quaternion::fromEuler(0.3f, -0.2f, 0.5f),     // positive trace
        Quaternion::fromAxisAngle(Math::axisX, 3.0f), // largest diagonal 0
        Quaternion::fromAxisAngle(Math::axisY, 3.0f), // largest diagonal 1
        Quaternion::fromAxisAngle(Math::axisZ, 3.0f), // largest diagonal 2
        Quaternion::fromAxisAngle(Vector3(0.6f, 0.0f, -0.8f), 3.1f),
        Quaternion::fromAxisAngle(Vector3(0.0f, 0.8f, 0.6f), -2.8f),
    };
    for (const Quaternion& q : rotations)
    {
        const Quaternion back = Matrix44::fromQuaternion(q).toQuaternion();
        expectSameRotation(back, q, 1e-5f);
        // For a unit quaternion the trace of the 3x3 part is 4w² - 1, so from w = 0.5 up it is not
        // negative. There the sign has to survive as well; elsewhere -q is accepted for q.
        if (q.w >= 0.5f)
            expectNear(back, q, 1e-5f);
    }
}

TEST(Matrix44Test, InverseUndoesTheTransform)
{
    // Scale, rotation and translation leave column 3 at (0, 0, 0, 1). The other two matrices do
    // not, so an inverse that took that column for granted would fail on them.
    const Matrix44 affine =
        Matrix44::multiply(Matrix44::multiply(Matrix44(2, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, 3, 0, 0, 0, 0, 1),
                                              Matrix44::fromQuaternion(Quaternion::fromEuler(0.4f, 1.0f, -2.0f))),
                           translation(5, -7, 11));
    const Matrix44 general(4, 7, 2, 3, 0, 5, 0, 1, 1, 2, 6, 0, 3, 0, 1, 2);
    const Matrix44 projection = Matrix44::perspective(1.2f, 4.0f / 3.0f, 1.0f, 100.0f);

    for (const Matrix44& m : {affine, general, projection})
    {
        // Both orders are multiplied out, since rounding can leave an inverse better on one side
        // than on the other.
        expectNear(Matrix44::multiply(m, m.inverse()), Matrix44(), 1e-5f);
        expectNear(Matrix44::multiply(m.inverse(), m), Matrix44(), 1e-5f);
    }
    expectNear(affine.inverse().transformPoint(affine.transformPoint(Vector3(1, 2, 3))), Vector3(1, 2, 3), 1e-5f);
}

TEST(Matrix44Test, InverseOfASingularMatrixIsTheMatrixItself)
{
    const Matrix44 zeroRow(1, 2, 3, 4, 0, 0, 0, 0, 5, 6, 7, 8, 9, 10, 11, 12);
    EXPECT_EQ(zeroRow.inverse(), zeroRow);
    // No row is zero here, yet rows 0 and 1 cancel and the determinant is still 0. The exact
    // comparison shows the input comes back unchanged.
    const Matrix44 equalRows(1, 2, 3, 4, 1, 2, 3, 4, 0, 1, 0, 0, 0, 0, 1, 0);
    EXPECT_EQ(equalRows.inverse(), equalRows);
}

TEST(Matrix44Test, TransposeSwapsRowsAndColumns)
{
    const Matrix44 m(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    EXPECT_EQ(m.transpose(), Matrix44(0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15));
}

// Rows 0 to 2 are the images of the X, Y and Z axes, so they must be unit length, mutually
// perpendicular and right-handed. Errors in x and y both enter their cross product, which is why
// that check gets twice the tolerance.
void expectOrthonormalRotation(const Matrix44& m, float tolerance)
{
    const Vector3 x(m.m[0][0], m.m[0][1], m.m[0][2]);
    const Vector3 y(m.m[1][0], m.m[1][1], m.m[1][2]);
    const Vector3 z(m.m[2][0], m.m[2][1], m.m[2][2]);
    EXPECT_NEAR(x.length(), 1.0f, tolerance);
    EXPECT_NEAR(y.length(), 1.0f, tolerance);
    EXPECT_NEAR(z.length(), 1.0f, tolerance);
    EXPECT_NEAR(Math::dot(x, y), 0.0f, tolerance);
    EXPECT_NEAR(Math::dot(y, z), 0.0f, tolerance);
    EXPECT_NEAR(Math::dot(z, x), 0.0f, tolerance);
    // Right-handed: x cross y is z.
    expectNear(Math::cross(x, y), z, tolerance * 2.0f);
    // Row 3 must be exactly zero in its first three places: the two points given to the builders
    // supply a direction and never a translation.
    EXPECT_EQ(m.m[0][3], 0.0f);
    EXPECT_EQ(m.m[1][3], 0.0f);
    EXPECT_EQ(m.m[2][3], 0.0f);
    EXPECT_EQ(m.m[3][0], 0.0f);
    EXPECT_EQ(m.m[3][1], 0.0f);
    EXPECT_EQ(m.m[3][2], 0.0f);
    EXPECT_EQ(m.m[3][3], 1.0f);
}

TEST(Matrix44Test, FromDirectionUpBuildsABasisAroundAMinusB)
{
    const Vector3 a(3, 1, 2);
    const Vector3 b(1, 2, -1);
    const Matrix44 m = Matrix44::fromDirectionUp(a, b, Math::axisY);
    expectOrthonormalRotation(m, 0.004f);

    // Row 2 is the normalised a - b = (2, -1, 3). Row 0 is up cross z, here (3, 0, -2) before
    // normalising, so its y is 0 and it stays perpendicular to the up axis.
    Vector3 z = a - b;
    z = z / z.length();
    expectNear(Vector3(m.m[2][0], m.m[2][1], m.m[2][2]), z, 0.002f);
    Vector3 x = Math::cross(Math::axisY, z);
    x = x / x.length();
    expectNear(Vector3(m.m[0][0], m.m[0][1], m.m[0][2]), x, 0.002f);
}

// Pairs a direction with the world axis that fromDirection is expected to pick as up.
struct DirectionCase
{
    Vector3 direction;
    Vector3 expectedUp;
};

TEST(Matrix44Test, FromDirectionTakesTheLeastAlignedWorldAxisAsUp)
{
    // The component with the smallest magnitude decides, so -4 counts as the largest. Ties go to
    // the later axis: (0, 0, 5) ties x with y and takes Y, and (-4, -1, -1) ties y with z and
    // takes Z.
    const DirectionCase cases[] = {
        {{1, 2, 3}, Math::axisX}, {{2, 3, 1}, Math::axisZ}, {{3, 2, 1}, Math::axisZ},
        {{3, 1, 2}, Math::axisY}, {{0, 0, 5}, Math::axisY}, {{-4, -1, -1}, Math::axisZ},
    };
    for (const DirectionCase& c : cases)
    {
        const Matrix44 m = Matrix44::fromDirection(c.direction, Vector3());
        expectOrthonormalRotation(m, 0.004f);
        // Equality is exact because both calls should run the same arithmetic once the up axis is
        // chosen.
        EXPECT_EQ(m, Matrix44::fromDirectionUp(c.direction, Vector3(), c.expectedUp))
            << c.direction.x << " " << c.direction.y << " " << c.direction.z;
    }
}

TEST(Matrix44Test, PerspectiveMapsNearToDepthZeroAndFarToOne)
{
    const float fieldOfView = 1.2f;
    const float aspect = 16.0f / 9.0f;
    const float nearPlane = 0.5f;
    const float farPlane = 200.0f;
    const Matrix44 m = Matrix44::perspective(fieldOfView, aspect, nearPlane, farPlane);
    // The field of view spans the width, so this is the half-width at depth 1, about 0.684. At the
    // near plane it is 0.342, and at the far plane the half-height is 200 * 0.684 / 1.778, about
    // 77.
    const float halfWidth = std::tan(fieldOfView / 2.0f);

    struct Expectation
    {
        float point[4];
        float projected[3];
    };
    const Expectation cases[] = {
        {{0, 0, nearPlane, 1}, {0, 0, 0}},
        {{0, 0, farPlane, 1}, {0, 0, 1}},
        {{nearPlane * halfWidth, 0, nearPlane, 1}, {1, 0, 0}},
        {{0, -farPlane * halfWidth / aspect, farPlane, 1}, {0, -1, 1}},
    };
    for (const Expectation& c : cases)
    {
        float out[4];
        transformRow(m, c.point, out);
        // w must come out as the view depth, since dividing by it is what shrinks distant points.
        EXPECT_NEAR(out[3], c.point[2], 1e-4f);
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(out[k] / out[3], c.projected[k], 1e-5f);
    }
}

TEST(Matrix44Test, OrthographicMapsTheVolumeOntoTheUnitCube)
{
    const Matrix44 m = Matrix44::orthographic(1024.0f, 768.0f, -1.0f, 1.0f);
    // Half the width and half the height map to 1, while depth runs from 0 at z = -1 to 1 at z =
    // 1.
    expectNear(m.transformPoint(Vector3(512, 384, -1)), Vector3(1, 1, 0), 1e-6f);
    expectNear(m.transformPoint(Vector3(-512, 0, 1)), Vector3(-1, 0, 1), 1e-6f);
    // These two entries keep w at 1 whatever the depth, so transformPoint, which skips column 3,
    // gives the full projection.
    EXPECT_EQ(m.m[3][3], 1.0f);
    EXPECT_EQ(m.m[2][3], 0.0f);
}
}
