// The lock-pick's slide between slots, stepped with fixed frames.
#include "game/src/spec/minigames/24_opening_bolt_bar_lock/fsm/lockpick_slide.h"

#include <gtest/gtest.h>

namespace BoltBarLockSlideTests
{
using FsmStates::LocationStates::Puzzles::OpeningBoltBarLock::LockpickSlide;

// Steps until the slide ends or the frames run out; how many it took.
int stepToRest(LockpickSlide& slide, float frame, float from, float target, float& x)
{
    int frames = 0;
    for (; slide.isMoving() && frames < 1000; ++frames)
    {
        x = slide.step(frame);
        // Never past the target while it still moves.
        if (slide.isMoving())
        {
            EXPECT_TRUE(target > from ? x < target : x > target) << "frame " << frames << " at " << x;
        }
    }
    return frames;
}

TEST(BoltBarLockSlideTest, ArrivesExactlyOnTheTargetWhateverTheFrameTime)
{
    const struct
    {
        float frame;
        float from;
        float target;
        // The spring first crosses the target after about an eighth of a second.
        int atMost; // frames
    } cases[] = {
        {1.0f / 60.0f, 100.0f, 200.0f, 10}, {1.0f / 60.0f, 200.0f, 100.0f, 10}, {1.0f / 30.0f, 100.0f, 400.0f, 5},
        {0.1f, 400.0f, 100.0f, 2},          {1.0f, 100.0f, 200.0f, 10},         {1.0f, 300.0f, 299.0f, 10},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.from << " to " << c.target << " by " << c.frame);
        LockpickSlide slide;
        slide.start(c.from, c.target);
        EXPECT_TRUE(slide.isMoving());
        float x = c.from;
        const int frames = stepToRest(slide, c.frame, c.from, c.target, x);
        EXPECT_FALSE(slide.isMoving());
        EXPECT_EQ(x, c.target);
        EXPECT_LE(frames, c.atMost);
        EXPECT_GE(frames, 1);
    }
}

// A slide begun anew while one is under way keeps its speed: turned back at
// once, the lock-pick first goes on the old way.
TEST(BoltBarLockSlideTest, ASlideTurnedBackKeepsItsSpeedForAWhile)
{
    LockpickSlide slide;
    slide.start(100.0f, 300.0f);
    float x = 100.0f;
    for (int i = 0; i < 5; ++i)
        x = slide.step(1.0f / 60.0f);
    ASSERT_TRUE(slide.isMoving());
    const float turnedAt = x;
    slide.start(x, 100.0f);
    x = slide.step(1.0f / 60.0f);
    EXPECT_GT(x, turnedAt);
    const int frames = stepToRest(slide, 1.0f / 60.0f, turnedAt, 100.0f, x);
    EXPECT_EQ(x, 100.0f);
    EXPECT_LT(frames, 60);

    // From rest again: a new slide starts still.
    slide.start(100.0f, 200.0f);
    EXPECT_GT(slide.step(1.0f / 60.0f), 100.0f);
}

TEST(BoltBarLockSlideTest, AimingAloneStartsNoSlide)
{
    LockpickSlide slide;
    slide.aim(200.0f);
    EXPECT_FALSE(slide.isMoving());
}
}
