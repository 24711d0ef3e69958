/*
 * Checks the values distributions return and how many random draws they consume, with a scripted
 * source in place of the random one. A table case lists raw draws, where 0 is the bottom of the
 * unit range and Random15::kMax the top, and the exact result they must give. Later tests cover
 * the segment property, the default values and the texture cell picker, whose result also depends
 * on the cell it returned before.
 */
#include "engine/internals/distribution/distribution_box.h"
#include "engine/internals/distribution/distribution_fixed.h"
#include "engine/internals/distribution/distribution_random_range.h"
#include "engine/internals/distribution/distribution_random_vector3.h"
#include "engine/internals/logger/testing/log_capture.h"
#include "engine/internals/math/quaternion.h"
#include "engine/internals/particle/distribution_random_tex_layout_pos.h"
#include "engine/internals/particle/tests/scripted_random.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace
{
constexpr int kTop = Random15::kMax;

// The script is fed to the generator, and its length is also the number of draws the case must
// consume, so an empty script asserts that nothing is drawn.
struct ScalarCase
{
    std::string name;
    std::function<double()> draw;
    std::vector<int> script;
    double expected;
};

TEST(DistributionDraws, ScalarRangesUseOneUnitDrawEach)
{
    // The lambda holds the counted pointer, so copies of the std::function share one distribution.
    // Returning double lets float and unsigned cases share a table, since double holds both
    // exactly.
    auto floatRange = [](float from, float to) {
        return [d = DistributionPtr<float>(new DistributionRandomRange<float>(from, to))] {
            return double(d->generate());
        };
    };
    auto unsignedRange = [](unsigned from, unsigned to) {
        return [d = DistributionPtr<unsigned>(new DistributionRandomRange<unsigned>(from, to))] {
            return double(d->generate());
        };
    };
    // Comparison is exact, so the middle case repeats the rounding of the code under test: a float
    // unit draw, a blend in double, a float result. For 0 to 3, one step under the top gives
    // slightly less than 3 and truncates to 2.
    const std::vector<ScalarCase> cases = {
        {"float bottom", floatRange(2, 4), {0}, 2.0},
        {"float top", floatRange(2, 4), {kTop}, 4.0},
        {"float middle",
         floatRange(2, 4),
         {16384},
         double(float((1.0 - double(16384.0f / kTop)) * 2 + double(16384.0f / kTop) * 4))},
        {"float reversed bottom", floatRange(4, 2), {0}, 4.0},
        {"float reversed top", floatRange(4, 2), {kTop}, 2.0},
        {"unsigned top reaches to", unsignedRange(0, 3), {kTop}, 3.0},
        {"unsigned just under top truncates", unsignedRange(0, 3), {kTop - 1}, 2.0},
        {"unsigned bottom", unsignedRange(0, 3), {0}, 0.0},
        {"unsigned reversed", unsignedRange(10, 0), {kTop}, 0.0},
        {"unsigned large bounds stay exact", unsignedRange(4000000000u, 4000000000u), {12345}, 4000000000.0},
        {"fixed draws nothing",
         [d = DistributionPtr<float>(new DistributionFixed<float>(7.5f))] { return double(d->generate()); },
         {},
         7.5},
    };
    for (const ScalarCase& c : cases)
    {
        ScriptedRandom random;
        random.script(c.script);
        EXPECT_EQ(c.draw(), c.expected) << c.name;
        EXPECT_EQ(random.drawn(), c.script.size()) << c.name << ": draws consumed";
    }
}

// The pointer converts implicitly from the raw new in the table and owns the object from then on.
struct VectorCase
{
    std::string name;
    DistributionPtr<Vector3> distribution;
    std::vector<int> script;
    Vector3 expected;
};

TEST(DistributionDraws, VectorDistributionsDrawZThenYThenX)
{
    const Vector3 from(0, 0, 0), to(2, 4, 6);
    // In the last cube case the draws 0, top, top make z -1 and y and x 1; the fourth draw, at the
    // top of 0 to 2, gives length 2, hence (2, 2, -2).
    const std::vector<VectorCase> cases = {
        {"segment uses one draw for all components", new DistributionRandomRange<Vector3>(from, to), {kTop}, {2, 4, 6}},
        {"segment bottom", new DistributionRandomRange<Vector3>(from, to), {0}, {0, 0, 0}},
        {"box: first draw z, second y, third x", new DistributionBox(from, to), {kTop, 0, kTop}, {2, 0, 6}},
        {"box other corner", new DistributionBox(from, to), {0, kTop, 0}, {0, 4, 0}},
        {"cube corner is not normalised",
         new DistributionRandomVector3(new DistributionFixed<float>(1)),
         {kTop, kTop, kTop},
         {1, 1, 1}},
        {"cube draws z, y, x, then the length",
         new DistributionRandomVector3(new DistributionRandomRange<float>(0, 2)),
         {0, kTop, kTop, kTop},
         {2, 2, -2}},
    };
    for (const VectorCase& c : cases)
    {
        ScriptedRandom random;
        random.script(c.script);
        EXPECT_EQ(c.distribution->generate(), c.expected) << c.name;
        EXPECT_EQ(random.drawn(), c.script.size()) << c.name << ": draws consumed";
    }
}

TEST(DistributionDraws, SegmentValuesStayOnTheSegment)
{
    // With from at the origin the ratios 1 : 2 : 3 hold for whatever t this draw gives; the last
    // check rules out the zero point, which would meet them trivially.
    ScriptedRandom random({1000});
    const Vector3 v = DistributionRandomRange<Vector3>({0, 0, 0}, {2, 4, 6}).generate();
    EXPECT_FLOAT_EQ(v.y, 2 * v.x);
    EXPECT_FLOAT_EQ(v.z, 3 * v.x);
    EXPECT_GT(v.x, 0.0f);
}

TEST(DistributionDraws, FixedDefaultsAreTheZeroOfTheirType)
{
    EXPECT_EQ(DistributionFixed<Quaternion>().generate(), Quaternion(0, 0, 0, 1));
    EXPECT_EQ(DistributionFixed<ParticleMesh::IndexRange>().generate(), ParticleMesh::IndexRange{});
}

TEST(DistributionDraws, TextureCellsNeverRepeatBackToBack)
{
    using ParticleMesh::TextureLayoutPos;
    // The single value serves all later draws as well. A one-cell layout has no other cell to move
    // to, so there the same cell does repeat.
    ScriptedRandom random({0});
    ParticleMesh::DistributionRandomTexLayoutPos single(1, 1);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(single.generate(), (TextureLayoutPos{0, 0}));

    ParticleMesh::DistributionRandomTexLayoutPos pair(2, 1);
    // Every draw is 0, so every raw pick is (0, 0): the repeat rule alternates.
    EXPECT_EQ(pair.generate(), (TextureLayoutPos{1, 0})); // the last cell starts at (0, 0)
    EXPECT_EQ(pair.generate(), (TextureLayoutPos{0, 0}));
    EXPECT_EQ(pair.generate(), (TextureLayoutPos{1, 0}));

    // Setting a script restarts the draw count, so the 4 checked at the end are two picks of two
    // draws each.
    random.script({5, 6, 5, 6});
    // Draws 5 and 6 wrap over four columns and four rows to (1, 2). The second pick lands there
    // again, so column and row each move on by one.
    ParticleMesh::DistributionRandomTexLayoutPos sheet(4, 4);
    EXPECT_EQ(sheet.generate(), (TextureLayoutPos{1, 2})); // column first, then row
    EXPECT_EQ(sheet.generate(), (TextureLayoutPos{2, 3})); // same pick again: both step on
    EXPECT_EQ(random.drawn(), 4u);
}

TEST(DistributionDraws, ZeroTextureCellCountIsTakenAsOne)
{
    LogCapture log;
    ScriptedRandom random({7});
    // The failed check is logged, yet the object stays usable as a one-cell layout, so a draw of 7
    // still lands on (0, 0).
    ParticleMesh::DistributionRandomTexLayoutPos broken(0, 0);
    EXPECT_TRUE(log.hasFailedCheck("count > 0"));
    EXPECT_EQ(broken.generate(), (ParticleMesh::TextureLayoutPos{0, 0}));
}
}
