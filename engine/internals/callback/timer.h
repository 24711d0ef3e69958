#pragma once

#include <memory>

// The frame timer: seconds between frames.
class Timer
{
public:
    virtual ~Timer() = default;

    // The next tick returns 0.
    virtual void reset() = 0;
    // The sum of every tick's result.
    virtual float getTotalTime() const = 0;
    // Seconds since the previous tick.
    virtual float tick() = 0;

    // Set while the user moves or sizes the window; the main loop then steps by 0.
    bool paused = false;

    // The process-wide frame timer; null until one is set.
    static Timer* frameTimer();
    // Replaces (and deletes) the previous frame timer.
    static void setFrameTimer(std::unique_ptr<Timer> timer);
};
