/*
 * Checks how a tick of the frame timer becomes the step given to a frame, and in which order the
 * main loop runs the update handlers, its quit check and the frame. Timers with ticks given in
 * advance stand in for the clock, apart from one check on a real one. In the loop tests the
 * handler and the frame write to one shared journal, and the whole list is compared after run()
 * returns. The quit flag and the frame timer belong to the whole process, so the fixture resets
 * them after each test.
 */
#include "game/src/pc/frame_processor.h"
#include "game/src/pc/main_loop.h"

#include "engine/internals/callback/timer.h"
#include "engine/internals/callback/timer_boost.h"
#include "engine/internals/callback/update_handler.h"
#include "engine/internals/engine/main_loop_state.h"
#include "engine/internals/logger/global_config.h"

#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <string>
#include <thread>
#include <vector>

namespace
{
// A frame timer whose ticks the test gives in advance.
class ScriptedTimer : public Timer
{
public:
    explicit ScriptedTimer(std::deque<float> ticks) : ticks_(std::move(ticks)) {}

    void reset() override {}
    float getTotalTime() const override { return 0.0f; }
    // A test must give at least as many ticks as the loop takes, since front() on an empty deque
    // is undefined.
    float tick() override
    {
        ++ticksTaken;
        const float next = ticks_.front();
        ticks_.pop_front();
        return next;
    }

    int ticksTaken = 0;

private:
    std::deque<float> ticks_;
};

TEST(MainLoopStep, LongFramesAreCutToOneSecond)
{
    struct Case
    {
        float tick;
        float step;
    };
    // Ticks up to 1.0 pass unchanged and longer ones become 1.0: 0.999 stays 0.999, while 1.0001
    // and 3600 both give 1.0.
    const Case cases[] = {{0.0f, 0.0f},    {0.016f, 0.016f}, {0.999f, 0.999f}, {1.0f, 1.0f},
                          {1.0001f, 1.0f}, {2.5f, 1.0f},     {3600.0f, 1.0f}};
    for (const Case& c : cases)
    {
        ScriptedTimer timer({c.tick});
        EXPECT_FLOAT_EQ(MainLoop::takeStep(&timer), c.step) << c.tick;
    }
}

TEST(MainLoopStep, PausedOrMissingTimerStepsByZeroWithoutTicking)
{
    // The tick of 0.5 is there to be left alone: ticksTaken still at 0 shows that a paused timer
    // is not even asked.
    ScriptedTimer scripted({0.5f});
    scripted.paused = true;
    EXPECT_EQ(MainLoop::takeStep(&scripted), 0.0f);
    EXPECT_EQ(scripted.ticksTaken, 0);
    EXPECT_EQ(MainLoop::takeStep(nullptr), 0.0f);

    // On a real clock, the 20 ms slept before the pause must not be lost. The paused step does not
    // tick, so the next step still counts from the tick made before the sleep. The bound of 0.015
    // leaves some room below 0.020.
    TimerBoost clock;
    clock.tick();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    clock.paused = true;
    EXPECT_EQ(MainLoop::takeStep(&clock), 0.0f);
    clock.paused = false;
    EXPECT_GE(MainLoop::takeStep(&clock), 0.015f);
}

class MainLoopRun : public testing::Test
{
protected:
    // Records every update and asks to quit in the update of the given frame.
    class QuittingHandler : public UpdateHandler
    {
    public:
        QuittingHandler(std::vector<std::string>& journal, int quitInFrame) : journal_(journal), quitIn_(quitInFrame) {}

    protected:
        void onUpdate(float dt) override
        {
            journal_.push_back("update " + std::to_string(dt));
            // Counts from 1, so 3 quits in the third update. A handler given 0 only records, as
            // the count is already 1 at the first comparison.
            if (++updates_ == quitIn_)
                MainLoopState::instance().quit_ = true;
        }

    private:
        std::vector<std::string>& journal_;
        int quitIn_;
        int updates_ = 0;
    };

    class RecordingFrame : public FrameProcessor
    {
    public:
        explicit RecordingFrame(std::vector<std::string>& journal) : journal_(journal) {}
        void processFrame(float dt) override { journal_.push_back("frame " + std::to_string(dt)); }

    private:
        std::vector<std::string>& journal_;
    };

    void SetUp() override { GlobalConfig::initialize(false, false); }
    void TearDown() override
    {
        // A quit left set would end the loop of the next test at its first check.
        MainLoopState::instance().quit_ = false;
        Timer::setFrameTimer(nullptr);
        GlobalConfig::shutdown();
    }

    std::vector<std::string> journal_;
};

TEST_F(MainLoopRun, UpdateHandlersRunFirstAndAQuitThereSkipsTheFrame)
{
    // The 2.0 is cut to 1.0 on the way. The third update quits, so the expected list ends with
    // "update 0.250000" and has no frame for it.
    Timer::setFrameTimer(std::make_unique<ScriptedTimer>(std::deque<float>{0.5f, 2.0f, 0.25f}));
    QuittingHandler handler(journal_, 3);
    UpdateHandler::instance().addBefore(handler);
    RecordingFrame frame(journal_);

    MainLoop(&frame).run();

    const std::vector<std::string> expected = {"update 0.500000", "frame 0.500000", "update 1.000000", "frame 1.000000",
                                               "update 0.250000"};
    EXPECT_EQ(journal_, expected);
}

TEST_F(MainLoopRun, QuitSetDuringAFrameEndsTheLoopBeforeTheNextFrame)
{
    // The frame's own quit (the window's close request) still lets the
    // update handlers run once more, as the loop checks after them.
    class QuittingFrame : public RecordingFrame
    {
    public:
        using RecordingFrame::RecordingFrame;
        void processFrame(float dt) override
        {
            RecordingFrame::processFrame(dt);
            MainLoopState::instance().quit_ = true;
        }
    };
    // The first frame sets the flag, yet a second tick is needed for the update that runs before
    // the loop checks it.
    Timer::setFrameTimer(std::make_unique<ScriptedTimer>(std::deque<float>{0.125f, 0.0625f}));
    QuittingHandler handler(journal_, 0);
    UpdateHandler::instance().addBefore(handler);
    QuittingFrame frame(journal_);

    MainLoop(&frame).run();

    const std::vector<std::string> expected = {"update 0.125000", "frame 0.125000", "update 0.062500"};
    EXPECT_EQ(journal_, expected);
}
}
