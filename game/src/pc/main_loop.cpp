/*
 * Repeats frames until the quit flag is set. The flag is looked at only between the update
 * handlers and the frame step, so a quit raised during a frame step ends the loop in the next
 * step, after its handlers ran.
 */
#include "game/src/pc/main_loop.h"

#include "game/src/pc/frame_processor.h"

#include "engine/internals/callback/timer.h"
#include "engine/internals/callback/update_handler.h"
#include "engine/internals/engine/main_loop_state.h"

#include <algorithm>

MainLoop::MainLoop(FrameProcessor* frame) : frame_(frame) {}

void MainLoop::run()
{
    while (step(takeStep(Timer::frameTimer())))
    {
    }
}

bool MainLoop::step(float dt)
{
    UpdateHandler::instance().update(dt);
    if (MainLoopState::instance().quit_)
        return false;
    if (frame_ != nullptr)
        frame_->processFrame(dt);
    return true;
}

float MainLoop::takeStep(Timer* timer)
{
    if (timer == nullptr || timer->paused)
        return 0.0f;
    // A tick of 3.5 seconds gives 1.0, one of 0.016 stays as it is.
    return std::min(timer->tick(), longestStep);
}
