/*
 * Drives the lockpick's spring motion and the push gauge with hand-made input and compares the
 * results with known numbers, without a scene. The motion tests keep the place in a Vector2 of
 * their own, start a travel or a sinking, then call update once per simulated frame, so place and
 * speed carry over from step to step. The gauge table feeds a sequence of rises into one gauge,
 * where the expected answer depends on the push before it.
 */
#include "game/src/spec/minigames/05_opening_veltos_office/gamecore/gamecore_pz05_config.h"
#include "game/src/spec/minigames/05_opening_veltos_office/gamecore/gamecore_pz05_lockpick_motion.h"
#include "game/src/spec/minigames/05_opening_veltos_office/gamecore/gamecore_pz05_push_gauge.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

using Gamecore::Puzzles::OpeningVeltosOffice::LockpickDesc;
using Gamecore::Puzzles::OpeningVeltosOffice::LockpickMotion;
using Gamecore::Puzzles::OpeningVeltosOffice::PushGauge;

namespace
{
constexpr float kFrame = 1.0f / 60.0f;

LockpickDesc lockpick(float horizontalDamping = 18.0f)
{
    LockpickDesc desc;
    desc.moveHorz = {120.0f, horizontalDamping, 1.0f};
    desc.moveVert = {200.0f, 25.0f, 1.0f};
    return desc;
}

// Frames until the travel ends, the place checked to stay on its side of the target.
int framesToArrive(LockpickMotion& motion, Vector2& place, float target)
{
    // The side is fixed before the first update, so a step past the target fails at the frame
    // where it happens. The cap of 1000 frames, under 17 seconds at this rate, ends the loop when
    // a motion does not settle, and callers treat a result of 1000 as a failure.
    const bool rightward = place.x < target;
    int frames = 0;
    while (motion.isTravelling() && frames < 1000)
    {
        motion.update(kFrame, place);
        EXPECT_TRUE(rightward ? place.x <= target : place.x >= target) << place.x << " at frame " << frames;
        ++frames;
    }
    return frames;
}

TEST(LockpickMotionTest, ATravelEndsExactlyOnItsTargetWithoutSwingingBack)
{
    // Overdamped, it only creeps toward the target; lightly damped, it would
    // swing past it.
    for (const float damping : {40.0f, 18.0f, 2.0f})
    {
        SCOPED_TRACE(damping);
        LockpickMotion motion(lockpick(damping));
        Vector2 place(347.0f, 419.0f);
        place.x = motion.travel(place.x, 547.0f, false);
        EXPECT_EQ(place.x, 347.0f);
        const int frames = framesToArrive(motion, place, 547.0f);
        EXPECT_LT(frames, 1000);
        EXPECT_GT(frames, 3);
        EXPECT_EQ(place.x, 547.0f);
        EXPECT_EQ(place.y, 419.0f);
        // Arrived and still: a further frame changes nothing.
        motion.update(kFrame, place);
        EXPECT_EQ(place.x, 547.0f);
        // The next travel starts from rest: one frame of the spring's pull alone.
        motion.travel(place.x, 447.0f, false);
        motion.update(kFrame, place);
        // From rest, damping has nothing to act on, so one number holds for all three dampings:
        // 120 * 100 / 3600 is about 3.33, which puts the place near 543.67. Speed left over from
        // the first travel would shift it.
        EXPECT_NEAR(place.x, 547.0f - 120.0f * 100.0f * kFrame * kFrame, 0.001f);
    }
}

TEST(LockpickMotionTest, ANewTargetInMidTravelKeepsTheMomentum)
{
    LockpickMotion motion(lockpick());
    Vector2 place(0.0f, 0.0f);
    motion.travel(place.x, 200.0f, false);
    for (int frame = 0; frame < 10; ++frame)
        motion.update(kFrame, place);
    const float turnedAt = place.x;
    ASSERT_GT(turnedAt, 0.0f);
    motion.travel(place.x, -100.0f, false);
    motion.update(kFrame, place);
    // The target now lies behind, yet the place must still go further right for this frame; a
    // travel that dropped its speed would turn left at once.
    EXPECT_GT(place.x, turnedAt);
    EXPECT_EQ(framesToArrive(motion, place, -100.0f) < 1000, true);
    EXPECT_EQ(place.x, -100.0f);
}

TEST(LockpickMotionTest, StandingThereAtOnceNeedsNoFrame)
{
    LockpickMotion motion(lockpick());
    Vector2 place(10.0f, 20.0f);
    place.x = motion.travel(place.x, 300.0f, true);
    EXPECT_EQ(place.x, 300.0f);
    EXPECT_FALSE(motion.isTravelling());
    motion.update(kFrame, place);
    EXPECT_EQ(place, Vector2(300.0f, 20.0f));
}

TEST(LockpickMotionTest, SinkingComesToRestAtTheRestPlace)
{
    LockpickMotion motion(lockpick());
    Vector2 place(362.0f, 360.0f);
    motion.sink(place.y, 420.0f);
    int frames = 0;
    while (motion.isSinking() && frames < 1000)
    {
        motion.update(kFrame, place);
        ++frames;
    }
    EXPECT_LT(frames, 1000);
    // Unlike a travel, sinking has to end only within 0.04 of its rest place, not exactly on it.
    EXPECT_NEAR(place.y, 420.0f, 0.04f);
    EXPECT_EQ(place.x, 362.0f);
    // A new push stops the sinking where it is.
    motion.sink(place.y, 400.0f);
    motion.update(kFrame, place);
    motion.stopSinking();
    const float stopped = place.y;
    motion.update(kFrame, place);
    EXPECT_EQ(place.y, stopped);
}

TEST(PushGaugeTest, SpringSoundsFollowTheChangeAndTheDustComesOncePerReach)
{
    struct Step
    {
        std::int32_t rise;
        std::int32_t shift;
        bool springIn;
        bool springOut;
        bool dust; // asked for at the top
    };
    // A push of at most 60 pixels.
    const Step steps[] = {
        {10, 10, true, false, false},
        {30, 30, true, false, false},
        {20, 20, false, true, false},
        {20, 20, false, false, false},
        // Below the start and beyond the top: no sound at either end.
        {-5, 0, false, false, false},
        {70, 60, false, false, true},
        {60, 60, false, false, false},
        {65, 60, false, false, false},
        {59, 59, false, true, false},
        {60, 60, false, false, true},
    };
    // One gauge serves the whole table, so reordering the rows changes what they should give. The
    // jump from 0 to 60 offers the dust, which is taken once; only after the drop to 59 does
    // reaching 60 offer it again.
    PushGauge gauge(60);
    int index = 0;
    for (const Step& step : steps)
    {
        SCOPED_TRACE(index++);
        const PushGauge::Step push = gauge.push(step.rise);
        EXPECT_EQ(push.shift, step.shift);
        EXPECT_EQ(push.springIn, step.springIn);
        EXPECT_EQ(push.springOut, step.springOut);
        EXPECT_EQ(push.atTop, step.shift == 60);
        if (push.atTop)
            EXPECT_EQ(gauge.takeDust(), step.dust);
    }
}

TEST(PushGaugeTest, TheRiseIsCountedFromTheTruncatedPressPoint)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float huge = 1e30f;
    EXPECT_EQ(PushGauge::riseOf(500.7f, 480.0f), 20);
    // This case proves the truncation: 500 - 520 is -20, while 500.7 - 520 cut to an integer would
    // be -19. The case above gives 20 either way.
    EXPECT_EQ(PushGauge::riseOf(500.7f, 520.0f), -20);
    EXPECT_EQ(PushGauge::riseOf(nan, 480.0f), 0);
    EXPECT_EQ(PushGauge::riseOf(huge, 0.0f), std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(PushGauge::riseOf(0.0f, huge), std::numeric_limits<std::int32_t>::min());
}
}
