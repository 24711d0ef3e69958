/*
 * Checks a shared generator of integers from 0 to Random15::kMax, whose draws follow a seed or a
 * scripted source. Its state outlives a test, so each test first creates a guard whose destructor
 * drops the script and reseeds, even when an ASSERT leaves the test early.
 */
#include "engine/internals/math/random15.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

namespace
{

struct RestoreGenerator
{
    ~RestoreGenerator()
    {
        Random15::setSource({});
        Random15::seed(1);
    }
};

TEST(Random15, StaysInRangeAndCoversIt)
{
    RestoreGenerator restore;
    Random15::seed(7);
    int lowest = Random15::kMax, highest = 0;
    std::set<int> seen;
    for (int i = 0; i < 200000; ++i)
    {
        const int value = Random15::next();
        ASSERT_GE(value, 0);
        ASSERT_LE(value, Random15::kMax);
        lowest = std::min(lowest, value);
        highest = std::max(highest, value);
        seen.insert(value);
    }
    EXPECT_LT(lowest, 16);
    EXPECT_GT(highest, Random15::kMax - 16);
    EXPECT_GT(seen.size(), 30000u);
}

TEST(Random15, SeedRepeatsTheSequence)
{
    RestoreGenerator restore;
    auto draw = [] {
        std::vector<int> v;
        v.reserve(8);
        for (int i = 0; i < 8; ++i)
            v.push_back(Random15::next());
        return v;
    };
    Random15::seed(42);
    const auto first = draw();
    Random15::seed(42);
    EXPECT_EQ(draw(), first);
    Random15::seed(43);
    EXPECT_NE(draw(), first);
}

TEST(Random15, ScriptedSourceDrivesDrawsUntilRemoved)
{
    RestoreGenerator restore;
    std::vector<int> script{0, Random15::kMax, 16384};
    size_t at = 0;
    // The source reads script and at by reference, so it must not be drawn from once they are
    // gone. The three draws below take 0, kMax (which unit() turns into 1) and 16384.
    Random15::setSource([&] { return script[at++ % script.size()]; });
    EXPECT_EQ(Random15::next(), 0);
    EXPECT_FLOAT_EQ(Random15::unit(), 1.0f);
    EXPECT_EQ(Random15::next(), 16384);
    Random15::setSource({});
    // Were the script still in place, the two draws would be 0 and kMax and would differ.
    Random15::seed(42);
    const int fromGenerator = Random15::next();
    Random15::seed(42);
    EXPECT_EQ(Random15::next(), fromGenerator);
}

} // namespace
