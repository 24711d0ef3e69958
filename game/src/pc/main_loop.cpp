#include "main_loop.h"

#include "frame_processor.h"

#include "callback/timer.h"
#include "callback/update_handler.h"
#include "engine/main_loop_state.h"

#include <algorithm>

MainLoop::MainLoop(FrameProcessor* frame) : frame_(frame)
{
}

void MainLoop::run()
{
    const MainLoopState& state = MainLoopState::instance();
    UpdateHandler& updateHandler = UpdateHandler::instance();
    while (true)
    {
        const float dt = takeStep(Timer::frameTimer());
        updateHandler.update(dt);
        if (state.quit_)
            break;
        if (frame_ != nullptr)
            frame_->processFrame(dt);
    }
}

float MainLoop::takeStep(Timer* timer)
{
    if (timer == nullptr || timer->paused)
        return 0.0f;
    return std::min(timer->tick(), longestStep);
}
