/*
 * Checks two float helpers: a modulo whose result stays from 0 up to but not including the period,
 * for negative values too, and a quadratic solver that returns the number of real roots and writes
 * them to an array.
 */
#include "engine/internals/logger/testing/log_capture.h"
#include "engine/internals/math/scalar_functions.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
struct ModCase
{
    float x;
    float y;
    float expected;
};

TEST(PeriodicModTest, LandsInZeroToThePeriodForAnyFiniteValue)
{
    const float largest = std::numeric_limits<float>::max();
    // Negative values count up from the multiple below: -7.75 is 0.25 above -8, so modulo 0.5 it
    // gives 0.25. A value and its negative add up to the period unless both give 0: 1e10, exact in
    // a float, gives 4 modulo 7 and -1e10 gives 3.
    const ModCase cases[] =
        {
            {7.5f, 2.0f, 1.5f},          {-0.5f, 2.0f, 1.5f},        {4.0f, 2.0f, 0.0f},
            {0.0f, 2.0f, 0.0f},          {-2.0f, 2.0f, 0.0f},        {1.25f, 2.0f, 1.25f},
            {-7.75f, 0.5f, 0.25f},       {16777216.0f, 10.0f, 6.0f}, // 2^24
            {-16777216.0f, 10.0f, 4.0f}, {1e10f, 7.0f, 4.0f},        {-1e10f, 7.0f, 3.0f},
            {largest, 1.0f, 0.0f},       {-largest, 3.0f, 0.0f},     {1e-30f, 2.0f, 1e-30f},
            {-1e-30f, 2.0f, 0.0f}, // just below 2, which rounds onto the period itself
        };
    for (const ModCase& c : cases)
    {
        const float r = Math::periodicMod(c.x, c.y);
        EXPECT_EQ(r, c.expected) << c.x << " mod " << c.y;
        EXPECT_GE(r, 0.0f);
        EXPECT_LT(r, c.y);
    }
}

TEST(PeriodicModTest, PeriodNotAboveZeroIsReportedAndGivesTheValueBack)
{
    LogCapture capture;
    EXPECT_EQ(Math::periodicMod(5.0f, 0.0f), 5.0f);
    EXPECT_EQ(Math::periodicMod(-3.0f, -2.0f), -3.0f);
    // NaN fails every ordered comparison, so y > 0 rejects it as well.
    EXPECT_EQ(Math::periodicMod(1.0f, std::numeric_limits<float>::quiet_NaN()), 1.0f);
    EXPECT_TRUE(capture.hasFailedCheck("y > 0.0f", "Math::periodicMod"));
    // One line for each of the three calls: a repeated failure is reported again.
    EXPECT_EQ(capture.lines().size(), 3u);
}

struct QuadraticCase
{
    float a;
    float b;
    float c;
    int count;
    float first;
    float second;
};

TEST(SolveQuadraticTest, CountsAndOrdersTheRoots)
{
    // The root with the plus sign comes first: for -2s² + 8 that is (0 + 8) / -4 = -2, then 2. In
    // the last case the linear part gives -2 / 4 = -0.5, and the far root near -400000 is not
    // counted.
    const QuadraticCase cases[] = {
        {1.0f, -3.0f, 2.0f, 2, 2.0f, 1.0f},     // (s - 1)(s - 2)
        {-2.0f, 0.0f, 8.0f, 2, -2.0f, 2.0f},    // with a negative a the order flips
        {1.0f, -2.0f, 1.0f, 1, 1.0f, 0.0f},     // a double root
        {1.0f, 0.0f, 1.0f, 0, 0.0f, 0.0f},      // no real root
        {0.0f, 2.0f, -4.0f, 1, 2.0f, 0.0f},     // linear
        {0.00001f, 4.0f, 2.0f, 1, -0.5f, 0.0f}, // small enough to count as linear
    };
    for (const QuadraticCase& c : cases)
    {
        std::array<float, 2> roots{};
        const int count = Math::solveQuadratic(c.a, c.b, c.c, roots);
        ASSERT_EQ(count, c.count) << c.a << " " << c.b << " " << c.c;
        if (count >= 1)
        {
            EXPECT_FLOAT_EQ(roots[0], c.first);
        }
        if (count == 2)
        {
            EXPECT_FLOAT_EQ(roots[1], c.second);
        }
    }
}
}
