/*
 * Keeps the process-wide frame timer in a function-local static, created empty on first use.
 */
#include "engine/internals/callback/timer.h"

namespace
{
std::unique_ptr<Timer>& frameTimerSlot()
{
    static std::unique_ptr<Timer> timer;
    return timer;
}
}

Timer* Timer::frameTimer()
{
    return frameTimerSlot().get();
}

void Timer::setFrameTimer(std::unique_ptr<Timer> timer)
{
    frameTimerSlot() = std::move(timer);
}
