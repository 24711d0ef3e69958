#include "platform/gpu/frame_pacer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Platform::Gpu
{
namespace
{
using namespace std::chrono_literals;
using Duration = FramePacer::Duration;
using TimePoint = FramePacer::TimePoint;

// Time moves only when the pacer sleeps or yields, or the test does work.
class FakeClock : public FramePacer::Clock
{
public:
    TimePoint now() override { return now_; }
    void sleepUntil(TimePoint time) override
    {
        sleepTargets.push_back(time);
        now_ = std::max(now_, time) + oversleep;
    }
    void yield() override { now_ += 20us; }

    void work(Duration duration) { now_ += duration; }

    TimePoint now_{1s};
    Duration oversleep = 300us;
    std::vector<TimePoint> sleepTargets;
};

constexpr Duration period = 16'666'666ns;

class FramePacerTest : public ::testing::Test
{
protected:
    // Frames that take `work` each before their swap returns; the times the
    // frames end, after any waiting.
    std::vector<TimePoint> run(int frames, Duration work)
    {
        std::vector<TimePoint> ends;
        for (int i = 0; i < frames; ++i)
        {
            clock_.work(work);
            pacer_.frameSwapped();
            ends.push_back(clock_.now());
        }
        return ends;
    }

    FakeClock clock_;
    FramePacer pacer_{clock_, period};
};

TEST_F(FramePacerTest, RefusedIntervalHoldsFramesToTheRefreshPeriod)
{
    pacer_.setSwapInterval(1, false);
    EXPECT_TRUE(pacer_.isPacing());
    const auto ends = run(20, 2ms);
    for (size_t i = 2; i < ends.size(); ++i)
    {
        EXPECT_GE(ends[i] - ends[i - 1], period - 20us) << i;
        EXPECT_LE(ends[i] - ends[i - 1], period + 20us) << i;
    }
    // The sleeps end early enough that an oversleeping wake-up is not late.
    ASSERT_EQ(clock_.sleepTargets.size(), 19u);
    for (size_t i = 0; i < clock_.sleepTargets.size(); ++i)
        EXPECT_EQ(clock_.sleepTargets[i], ends[i] + period - FramePacer::WakeMargin) << i;
}

// A frame that swaps nothing waits for no display: it is held to the
// refresh period whether swaps wait or not, unless no waiting was asked.
TEST_F(FramePacerTest, KeptFramesArePacedUnlessNoWaitingWasAsked)
{
    struct Case
    {
        int32_t interval;
        bool accepted;
        bool paced;
    };
    for (const Case& c : {Case{1, true, true}, Case{1, false, true}, Case{0, true, false}})
    {
        SCOPED_TRACE(std::to_string(c.interval) + (c.accepted ? " accepted" : " refused"));
        FakeClock clock;
        FramePacer pacer(clock, period);
        pacer.setSwapInterval(c.interval, c.accepted);
        clock.work(period);
        pacer.frameSwapped();
        std::vector<TimePoint> ends{clock.now()};
        for (int i = 0; i < 10; ++i)
        {
            clock.work(200us);
            pacer.frameKept();
            ends.push_back(clock.now());
        }
        for (size_t i = 1; i < ends.size(); ++i)
            if (c.paced)
                EXPECT_GE(ends[i] - ends[i - 1], period - 20us) << i;
            else
                EXPECT_EQ(ends[i] - ends[i - 1], 200us) << i;
        // Kept frames say nothing of the swaps: waiting ones stay unpaced.
        if (c.accepted)
            EXPECT_FALSE(pacer.isPacing());
    }
}

TEST_F(FramePacerTest, SwapsThatWaitForTheDisplayAreNotPaced)
{
    pacer_.setSwapInterval(1, true);
    run(200, period);
    EXPECT_FALSE(pacer_.isPacing());
    EXPECT_TRUE(clock_.sleepTargets.empty());
}

// A driver that takes interval 1 and presents at once is found out.
TEST_F(FramePacerTest, AcceptedIntervalIsPacedOnceSwapsComeBackTooFast)
{
    pacer_.setSwapInterval(1, true);
    run(FramePacer::MeasuredFrames, 100us);
    EXPECT_FALSE(pacer_.isPacing());
    EXPECT_TRUE(clock_.sleepTargets.empty());
    run(1, 100us);
    EXPECT_TRUE(pacer_.isPacing());
    const auto ends = run(10, 100us);
    EXPECT_GE(ends.back() - ends.front(), period * 9 - 20us);
}

// A few quick swaps among slow ones are the driver's queue, not a missing wait.
TEST_F(FramePacerTest, QueuedFramesAmongWaitingSwapsAreNotPaced)
{
    pacer_.setSwapInterval(1, true);
    for (int i = 0; i < 10; ++i)
    {
        run(3, 100us);
        run(FramePacer::MeasuredFrames, period);
    }
    EXPECT_FALSE(pacer_.isPacing());
}

TEST_F(FramePacerTest, IntervalZeroIsNeverPaced)
{
    pacer_.setSwapInterval(0, true);
    run(100, 100us);
    pacer_.setSwapInterval(0, false);
    run(100, 100us);
    EXPECT_FALSE(pacer_.isPacing());
    EXPECT_TRUE(clock_.sleepTargets.empty());
}

// After a long frame the cadence starts again from it: no burst of unpaced
// frames to catch up.
TEST_F(FramePacerTest, LongFrameRestartsTheCadence)
{
    pacer_.setSwapInterval(1, false);
    run(3, 1ms);
    const TimePoint longFrameEnd = run(1, 50ms).back();
    const auto ends = run(3, 1ms);
    EXPECT_GE(ends[0] - longFrameEnd, period - 20us);
    EXPECT_GE(ends[1] - ends[0], period - 20us);
}

// A frame late by less than a period keeps the cadence, so the rate holds.
TEST_F(FramePacerTest, SlightlyLateFrameKeepsTheCadence)
{
    pacer_.setSwapInterval(1, false);
    const TimePoint start = run(1, 1ms).back();
    run(1, period + 5ms);
    const auto ends = run(8, 1ms);
    EXPECT_LE(ends.back() - start, period * 9 + 100us);
    EXPECT_GE(ends.back() - start, period * 9 - 100us);
}

TEST(FramePacerPeriodTest, RefreshRatesGivePeriodsAndUnknownIsSixtyHertz)
{
    EXPECT_EQ(FramePacer::refreshPeriod(0), FramePacer::refreshPeriod(60));
    EXPECT_EQ(FramePacer::refreshPeriod(-1), FramePacer::refreshPeriod(60));
    EXPECT_EQ(FramePacer::refreshPeriod(60).count(), 16'666'666);
    EXPECT_EQ(FramePacer::refreshPeriod(144).count(), 6'944'444);
}
}
}
