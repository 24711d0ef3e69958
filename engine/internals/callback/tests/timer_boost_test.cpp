/*
 * Checks that tick returns the seconds since the previous tick, that reset makes the next tick 0
 * without touching the total, and that setting a frame timer deletes the old one. Real sleeps
 * supply the elapsed time.
 */
#include "engine/internals/callback/timer_boost.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

TEST(TimerBoostTest, FirstTickIsZero)
{
    TimerBoost timer;
    EXPECT_EQ(timer.tick(), 0.0f);
    EXPECT_EQ(timer.getTotalTime(), 0.0f);
    EXPECT_FALSE(timer.paused);
}

TEST(TimerBoostTest, TicksMeasureTheTimeBetweenThemAndAddUp)
{
    TimerBoost timer;
    timer.tick();
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
    const float first = timer.tick();
    // sleep_for blocks at least as long as asked but may overrun, so the lower bound is tight and
    // the upper one wide.
    EXPECT_GE(first, 0.04f);
    EXPECT_LT(first, 1.0f);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const float second = timer.tick();
    EXPECT_GE(second, 0.01f);
    EXPECT_FLOAT_EQ(timer.getTotalTime(), first + second);
}

TEST(TimerBoostTest, TickAfterResetIsZeroAndLeavesTheTotal)
{
    TimerBoost timer;
    timer.tick();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const float total = timer.tick();
    timer.reset();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // This tick only sets a new starting point: the 5 ms slept since the reset are not counted,
    // and the total stays as it was.
    EXPECT_EQ(timer.tick(), 0.0f);
    EXPECT_EQ(timer.getTotalTime(), total);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_GT(timer.tick(), 0.0f);
}

TEST(TimerTest, NewFrameTimerReplacesThePrevious)
{
    struct CountedTimer : TimerBoost
    {
        explicit CountedTimer(int& destroyed) : destroyed_(destroyed) {}
        ~CountedTimer() override { ++destroyed_; }
        int& destroyed_;
    };
    int destroyed = 0;
    Timer::setFrameTimer(std::make_unique<CountedTimer>(destroyed));
    Timer* first = Timer::frameTimer();
    ASSERT_NE(first, nullptr);
    Timer::setFrameTimer(std::make_unique<TimerBoost>());
    EXPECT_EQ(destroyed, 1);
    EXPECT_NE(Timer::frameTimer(), nullptr);
    // The slot is static and outlasts the test, so it is emptied here.
    Timer::setFrameTimer(nullptr);
    EXPECT_EQ(Timer::frameTimer(), nullptr);
}
