/*
 * Measures the seconds between ticks and sums them; reset only sets a flag, which the next tick
 * consumes.
 */
#include "engine/internals/callback/timer_boost.h"

void TimerBoost::reset()
{
    restart_ = true;
}

float TimerBoost::getTotalTime() const
{
    return totalTime_;
}

float TimerBoost::tick()
{
    const Clock::time_point now = Clock::now();
    if (restart_)
    {
        restart_ = false;
        // With last_ equal to now the period is 0, so this tick returns 0 and adds nothing to the
        // total.
        last_ = now;
    }
    const auto period = std::chrono::duration_cast<std::chrono::microseconds>(now - last_);
    last_ = now;
    if (period.count() <= 0)
        return 0.0f;
    const float seconds = static_cast<float>(period.count()) / 1000000.0f;
    totalTime_ += seconds;
    return seconds;
}
