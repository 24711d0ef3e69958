#pragma once

class FrameProcessor;
class Timer;

// The game's main loop on the main thread. Once a frame it takes the step from
// the frame timer, runs the process-wide update handlers and then, unless they
// set MainLoopState::quit_, hands the step to the frame processor.
class MainLoop
{
public:
    // A longer frame (a stall, a breakpoint) is cut to this many seconds.
    static constexpr float longestStep = 1.0f;

    // Without a frame processor only the update handlers run.
    explicit MainLoop(FrameProcessor* frame);

    // Returns once the quit flag is set.
    void run();
    // One frame of dt seconds; false, without the frame step, once the quit flag is set.
    bool step(float dt);

    // 0 without a timer or while it is paused, otherwise its tick, cut to longestStep.
    static float takeStep(Timer* timer);

private:
    FrameProcessor* frame_;
};
