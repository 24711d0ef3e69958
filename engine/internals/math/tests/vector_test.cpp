/*
 * Checks the float vectors of one to four components: arithmetic, indexing, approximate
 * normalisation, and conversion between Vector4 and packed colour words. Normalisation is compared
 * with a tolerance because it goes through a fast inverse square root, while most other results
 * are exact. Index tests capture the log, since a bad index is reported and still yields a
 * component. Colour channels run from 0 to 255, not from 0 to 1.
 */
#include "engine/internals/math/tests/math_expectations.h"

#include "engine/internals/logger/testing/log_capture.h"
#include "engine/internals/math/vector1.h"
#include "engine/internals/math/vector2.h"
#include "engine/internals/math/vector3.h"
#include "engine/internals/math/vector4.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

namespace
{
TEST(VectorTest, NormalizeFastOfThreeFourIsSlightlyShortOfUnit)
{
    // The length is 5, so exact normalisation would give (0.6, 0.8). The estimate is about 0.1997
    // instead of 0.2, hence 3 * 0.1997 = 0.5991.
    Vector2 v(3.0f, 4.0f);
    v.normalizeFast();
    EXPECT_NEAR(v.x, 0.5991f, 0.0001f);
    EXPECT_NEAR(v.y, 0.7988f, 0.0001f);
}

TEST(VectorTest, NormalizeFastLeavesZeroVectorsZero)
{
    // Dividing by the true length would be 0 / 0 and give NaN; multiplying zeros by a finite
    // estimate keeps them zero.
    Vector2 v2;
    v2.normalizeFast();
    EXPECT_EQ(v2, Vector2(0.0f, 0.0f));

    Vector3 v3;
    v3.normalizeFast();
    EXPECT_EQ(v3, Vector3(0.0f, 0.0f, 0.0f));
}

TEST(VectorTest, NormalizeFastKeepsDirectionWithinTwoThousandthsOfUnitLength)
{
    const Vector3 cases[] = {{1.0f, 0.0f, 0.0f},     {0.001f, 0.0f, 0.0f}, {100.0f, -200.0f, 300.0f},
                             {-1e-4f, 3e-4f, 2e-4f}, {1e6f, 1e6f, -1e6f},  {0.3f, 0.4f, 12.0f}};
    for (const Vector3& original : cases)
    {
        Vector3 v = original;
        v.normalizeFast();
        EXPECT_NEAR(v.length(), 1.0f, 0.002f) << original.x << " " << original.y << " " << original.z;
        // The cross product over the original's length has the size of v's length times the sine
        // of the angle between them, so it is near zero when the direction is kept.
        expectNear(Math::cross(v, original) / original.length(), Vector3(), 1e-5f);
        // The sine is also zero for opposite vectors; a positive dot product rules out a flipped
        // one.
        EXPECT_GT(Math::dot(v, original), 0.0f);
    }
}

TEST(VectorTest, CrossProductIsRightHanded)
{
    EXPECT_EQ(Math::cross(Math::axisX, Math::axisY), Math::axisZ);
    EXPECT_EQ(Math::cross(Math::axisY, Math::axisZ), Math::axisX);
    EXPECT_EQ(Math::cross(Math::axisZ, Math::axisX), Math::axisY);
}

TEST(VectorTest, IndexedAccessReadsAndWritesComponents)
{
    Vector3 v3(1.0f, 2.0f, 3.0f);
    v3[1] = 5.0f;
    EXPECT_EQ(v3, Vector3(1.0f, 5.0f, 3.0f));
    EXPECT_EQ(v3[2], 3.0f);

    Vector4 v4(1.0f, 2.0f, 3.0f, 4.0f);
    v4[3] = 8.0f;
    EXPECT_EQ(v4, Vector4(1.0f, 2.0f, 3.0f, 8.0f));
    EXPECT_EQ(v4[0], 1.0f);
}

TEST(VectorTest, IndexPastTheEndIsAFailedCheckAndReadsTheLastComponent)
{
    LogCapture capture;
    // Being const, this vector uses the operator that returns a value; the Vector4 below uses the
    // one that returns a reference.
    const Vector3 v3(1.0f, 2.0f, 3.0f);
    EXPECT_EQ(v3[3], 3.0f);
    EXPECT_TRUE(capture.hasFailedCheck("i < 3", "Vector3::operator[]"));

    Vector4 v4(1.0f, 2.0f, 3.0f, 4.0f);
    EXPECT_EQ(v4[7], 4.0f);
    EXPECT_TRUE(capture.hasFailedCheck("i < 4", "Vector4::operator[]"));
}

TEST(VectorTest, InRangeIndexLogsNothing)
{
    LogCapture capture;
    const Vector4 v(1.0f, 2.0f, 3.0f, 4.0f);
    EXPECT_EQ(v[0] + v[1] + v[2] + v[3], 10.0f);
    EXPECT_TRUE(capture.lines().empty());
}

TEST(VectorTest, OperationsShareOneFamilyAcrossSizes)
{
    EXPECT_EQ(Vector1(2.0f) * 3.0f - Vector1(1.0f), Vector1(5.0f));
    EXPECT_EQ((Vector2(1.0f, 2.0f) + Vector2(3.0f, 4.0f)) / 2.0f, Vector2(2.0f, 3.0f));
    EXPECT_EQ(2.0f * Vector3(1.0f, -2.0f, 3.0f), Vector3(2.0f, -4.0f, 6.0f));
    EXPECT_EQ(Vector4::lerp(Vector4(0, 0, 0, 0), Vector4(2, 4, 6, 8), 0.25f), Vector4(0.5f, 1.0f, 1.5f, 2.0f));
    EXPECT_FLOAT_EQ(Vector3(2.0f, 3.0f, 6.0f).length(), 7.0f);
    EXPECT_FLOAT_EQ(Math::dot(Vector4(1, 2, 3, 4), Vector4(5, 6, 7, 8)), 70.0f);
}

TEST(ColourTest, FromArgbGivesBytesUnscaledInRgbaOrder)
{
    // The alpha byte is highest in the word but last in the vector: 0x80, 0xFF, 0x40, 0x00 become
    // w = 128, x = 255, y = 64, z = 0.
    EXPECT_EQ(Vector4::fromArgb(0x80FF4000u), Vector4(255.0f, 64.0f, 0.0f, 128.0f));
    EXPECT_EQ(Vector4::fromArgb(0xFFFFFFFFu), Vector4(255.0f, 255.0f, 255.0f, 255.0f));
    EXPECT_EQ(Vector4::fromArgb(0u), Vector4());
}

struct ArgbCase
{
    Vector4 colour;
    std::uint32_t expected;
};

TEST(ColourTest, ToArgbRoundsHalfAwayFromZeroAndLimitsEachByte)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float huge = std::numeric_limits<float>::max();
    // Rounding comes before the limit: 64.5 becomes 65 (0x41) and -0.4 becomes 0, but -0.5 becomes
    // -1 and 255.5 becomes 256, which are both out of range and give 255. NaN gives 0.
    const ArgbCase cases[] = {
        {{255.4f, 64.5f, -0.4f, 128.0f}, 0x80FF4100u}, {{300.0f, 0.0f, 0.0f, 0.0f}, 0x00FF0000u},
        {{-3.0f, 0.0f, 0.0f, 0.0f}, 0x00FF0000u},      {{0.0f, 254.5f, 0.49f, 255.49f}, 0xFF00FF00u},
        {{255.5f, -0.5f, 0.0f, 0.0f}, 0x00FFFF00u},    {{huge, -huge, 1e10f, -1e10f}, 0xFFFFFFFFu},
        {{nan, 1.0f, 2.0f, 3.0f}, 0x03000102u},
    };
    for (const ArgbCase& c : cases)
        EXPECT_EQ(c.colour.toArgb(), c.expected)
            << c.colour.x << " " << c.colour.y << " " << c.colour.z << " " << c.colour.w;
}

TEST(ColourTest, ArgbWordsSurviveARoundTrip)
{
    // Whole numbers up to 255 are exact in a float, so no byte changes on the way.
    for (const std::uint32_t word : {0u, 0x80FF4000u, 0x01020304u, 0xFFFFFFFFu, 0x7F00FF80u})
        EXPECT_EQ(Vector4::fromArgb(word).toArgb(), word);
}
}
