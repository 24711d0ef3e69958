#pragma once

#include "engine/internals/callback/timer.h"

#include <chrono>

// A frame timer over a monotonic clock with microsecond resolution, so that a
// change of the wall clock never makes a frame look long or negative.
class TimerBoost : public Timer
{
public:
    using Clock = std::chrono::steady_clock;

    void reset() override;
    float getTotalTime() const override;
    float tick() override;

private:
    bool restart_ = true;
    Clock::time_point last_{};
    float totalTime_ = 0.0f;
};
