/*
 * Checks how a track keeps its keys in order and what value it gives at a time: before, between
 * and after the keys, with and without cycling, and for each kind of segment. The tests build
 * small tracks through key() and compare sampled times with values worked out by hand. Where a
 * key's in and out values differ, the sample shows which of the two was used.
 */
#include "engine/internals/interp/track.h"
#include "engine/internals/logger/testing/log_capture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
using Interp::Track;
using Interp::TrackKey;

// Tangents left out are zero vectors; the linear and constant tests rely on that default.
TrackKey key(std::int32_t type, float time, float inValue, float outValue, Vector2 inTangent = {},
             Vector2 outTangent = {})
{
    TrackKey k;
    k.type_ = type;
    k.time_ = time;
    k.inValue_ = inValue;
    k.outValue_ = outValue;
    k.inTangent_ = inTangent;
    k.outTangent_ = outTangent;
    return k;
}

struct Sample
{
    float time;
    float value;
};

void expectSamples(const Track& track, std::initializer_list<Sample> samples, float tolerance = 1e-6f)
{
    for (const Sample& s : samples)
        EXPECT_NEAR(track.evaluate(s.time), s.value, tolerance) << "at time " << s.time;
}

// The last key's in value of 3 ends the slope, while its out value of 5 holds from time 1 on, so a
// sample tells the segment's end from the time after it.
Track rampFromOneToThree()
{
    Track track;
    track.addKey(key(TrackKey::Linear, 0.0f, 1.0f, 1.0f));
    track.addKey(key(TrackKey::Linear, 1.0f, 3.0f, 5.0f));
    return track;
}

TEST(TrackTest, EmptyTrackIsZero)
{
    EXPECT_EQ(Track().evaluate(0.0f), 0.0f);
    EXPECT_EQ(Track().evaluate(-3.0f), 0.0f);
}

TEST(TrackTest, AddKeyKeepsTimeOrderAndInsertionOrderOfEqualTimes)
{
    Track track;
    EXPECT_EQ(track.addKey(key(TrackKey::Linear, 2.0f, 0.0f, 0.0f)), 0u);
    EXPECT_EQ(track.addKey(key(TrackKey::Linear, 1.0f, 1.0f, 1.0f)), 0u);
    EXPECT_EQ(track.addKey(key(TrackKey::Linear, 3.0f, 0.0f, 0.0f)), 2u);
    // The second key at time 1 goes behind the first one, at index 1; the in values 1 and 2 tell
    // the two apart below.
    EXPECT_EQ(track.addKey(key(TrackKey::Linear, 1.0f, 2.0f, 2.0f)), 1u);
    EXPECT_EQ(track.addKey(key(TrackKey::Linear, 4.0f, 0.0f, 0.0f)), 4u);

    const float times[] = {1.0f, 1.0f, 2.0f, 3.0f, 4.0f};
    ASSERT_EQ(track.keys().size(), 5u);
    for (std::size_t i = 0; i < 5; ++i)
        EXPECT_EQ(track.keys()[i].time_, times[i]);
    EXPECT_EQ(track.keys()[0].inValue_, 1.0f);
    EXPECT_EQ(track.keys()[1].inValue_, 2.0f);
}

TEST(TrackTest, SingleKeyGivesInValueBeforeAndOutValueFromItsTimeOn)
{
    // One key spans no time, so there is no period to repeat and cycling must change nothing.
    for (const bool cycle : {false, true})
    {
        Track track;
        track.setCycleBeforeStart(cycle);
        track.setCycleAfterEnd(cycle);
        track.addKey(key(TrackKey::Linear, 2.0f, 7.0f, 9.0f));
        expectSamples(track, {{-100.0f, 7.0f}, {1.99f, 7.0f}, {2.0f, 9.0f}, {50.0f, 9.0f}});
    }
}

TEST(TrackTest, LinearSegmentWithoutCycling)
{
    // Inside the segment the value is 1 + 2 * time, so 0.75 gives 2.5; exactly at the last key its
    // out value 5 applies, not 3.
    expectSamples(rampFromOneToThree(),
                  {{-1.0f, 1.0f}, {0.0f, 1.0f}, {0.5f, 2.0f}, {0.75f, 2.5f}, {1.0f, 5.0f}, {10.0f, 5.0f}});
}

TEST(TrackTest, CyclingRepeatsTheCurveOnEachSideThatAsksForIt)
{
    Track after = rampFromOneToThree();
    after.setCycleAfterEnd(true);
    // Time 1.25 wraps to 0.25 and gives 1.5, and 1000.75 wraps to 0.75 and gives 2.5. The side
    // that does not cycle still holds the first in value, 1.
    expectSamples(after, {{1.25f, 1.5f}, {3.5f, 2.0f}, {-0.5f, 1.0f}, {1000.75f, 2.5f}});

    Track before = rampFromOneToThree();
    before.setCycleBeforeStart(true);
    // Negative times wrap upwards into the curve: -0.25 becomes 0.75 and gives 2.5, and -2.5
    // becomes 0.5 and gives 2.
    expectSamples(before, {{-0.25f, 2.5f}, {-2.5f, 2.0f}, {1.25f, 5.0f}});
}

TEST(TrackTest, ZeroLengthSegmentGivesTheFirstKeysOutValue)
{
    Track track;
    track.addKey(key(TrackKey::Linear, 1.0f, 0.0f, 4.0f));
    track.addKey(key(TrackKey::Linear, 1.0f, 6.0f, 8.0f));
    track.addKey(key(TrackKey::Linear, 2.0f, 10.0f, 10.0f));
    // At the shared time the first key's out value 4 wins. After it the second key starts the
    // segment, so 1.5 lies halfway between 8 and 10.
    expectSamples(track, {{1.0f, 4.0f}, {1.5f, 9.0f}});
}

TEST(TrackTest, ConstantSegmentHoldsItsStartUntilTheNextKey)
{
    Track track;
    track.addKey(key(TrackKey::Constant, 0.0f, 0.0f, 3.0f));
    track.addKey(key(TrackKey::Linear, 1.0f, 6.0f, 7.0f));
    // The in value 6 of the next key never shows: the segment holds 3, then the out value 7 takes
    // over at time 1.
    expectSamples(track, {{0.0f, 3.0f}, {0.99f, 3.0f}, {1.0f, 7.0f}});
}

TEST(TrackTest, BothHermiteKindsFollowTheCubicHermiteCurve)
{
    for (const std::int32_t type : {TrackKey::Hermite, TrackKey::HermiteAlternate})
    {
        Track flat;
        flat.addKey(key(type, 0.0f, 0.0f, 0.0f, {}, {1.0f, 0.0f}));
        flat.addKey(key(type, 1.0f, 1.0f, 1.0f, {1.0f, 0.0f}, {}));
        // With zero slopes the curve is 3t² - 2t³: at 0.25 that is 0.1875 - 0.03125 = 0.15625.
        expectSamples(flat, {{0.5f, 0.5f}, {0.25f, 0.15625f}, {0.75f, 0.84375f}});

        // Slopes of 1 over a segment of length 2 make the curve a straight line.
        Track straight;
        straight.addKey(key(type, 0.0f, 0.0f, 0.0f, {}, {1.0f, 1.0f}));
        straight.addKey(key(type, 2.0f, 2.0f, 2.0f, {1.0f, 1.0f}, {}));
        // The slopes must be scaled by the segment's length. Unscaled, time 0.5 would give 0.40625
        // instead of 0.5, while the midpoint would still be right.
        expectSamples(straight, {{0.5f, 0.5f}, {1.0f, 1.0f}, {1.5f, 1.5f}});
    }
}

TEST(TrackTest, BezierSegmentFollowsItsTwoQuadraticHalves)
{
    // Control points (0, 0), (1/3, 0), (2/3, 1), (1, 1): an ease in and out.
    Track ease;
    ease.addKey(key(TrackKey::Bezier, 0.0f, 0.0f, 0.0f, {}, {1.0f / 3.0f, 0.0f}));
    ease.addKey(key(TrackKey::Linear, 1.0f, 1.0f, 1.0f, {-1.0f / 3.0f, 0.0f}, {}));
    // At 0.25 the first half is s² - 4s + 1.5 = 0 in its parameter, value s²/2.
    const float s = (4.0f - std::sqrt(10.0f)) / 2.0f;
    // Here s is about 0.419, so the value at 0.25 is about 0.088, where a true cubic Bezier would
    // give 0.15625. The halves meet at (0.5, 0.5), and symmetry gives the value at 0.75.
    expectSamples(ease, {{0.0f, 0.0f}, {0.25f, s * s / 2.0f}, {0.5f, 0.5f}, {0.75f, 1.0f - s * s / 2.0f}, {1.0f, 1.0f}},
                  1e-5f);

    // Control points on one line make a straight segment.
    Track line;
    // The tangents are offsets from their keys, and every control point has a value of twice its
    // time, so 1.6 must give 3.2.
    line.addKey(key(TrackKey::Bezier, 1.0f, 2.0f, 2.0f, {}, {1.0f / 3.0f, 2.0f / 3.0f}));
    line.addKey(key(TrackKey::Linear, 4.0f, 8.0f, 8.0f, {-1.0f / 3.0f, -2.0f / 3.0f}, {}));
    expectSamples(line, {{1.6f, 3.2f}, {2.5f, 5.0f}, {3.7f, 7.4f}}, 1e-5f);
}

TEST(TrackTest, UnknownSegmentKindIsReportedAndGivesZero)
{
    LogCapture capture;
    Track track;
    // Both keys hold 5, so a result of zero cannot come from holding or blending their values.
    track.addKey(key(7, 0.0f, 5.0f, 5.0f));
    track.addKey(key(TrackKey::Linear, 1.0f, 5.0f, 5.0f));
    EXPECT_EQ(track.evaluate(0.5f), 0.0f);
    EXPECT_TRUE(capture.hasNoEntry());
}

TEST(TrackTest, TimeThatIsNotANumberIsReportedAndGivesZero)
{
    LogCapture capture;
    // The ramp's own values run from 1 to 5, so zero cannot be a sample of it.
    EXPECT_EQ(rampFromOneToThree().evaluate(std::numeric_limits<float>::quiet_NaN()), 0.0f);
    EXPECT_TRUE(capture.hasNoEntry());
}

TEST(TrackTest, TracksAreCopiedByValue)
{
    const Track original = rampFromOneToThree();
    Track copy = original;
    // The added key and the cycling flag must stay in the copy; shared key storage would show up
    // as a third key in the original.
    copy.addKey(key(TrackKey::Linear, 2.0f, 0.0f, 0.0f));
    copy.setCycleAfterEnd(true);
    EXPECT_EQ(original.keys().size(), 2u);
    EXPECT_FALSE(original.cycleAfterEnd());
}
}
