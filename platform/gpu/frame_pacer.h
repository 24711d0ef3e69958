#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

namespace Platform::Gpu
{
// Holds presents to the display's refresh rate when the buffer swap does not
// wait for the display (swap interval refused, or accepted and not honoured,
// as under Xvfb or with vsync forced off). Without it an idle game draws as
// fast as it can. Main thread only.
class FramePacer
{
public:
    using Duration = std::chrono::nanoseconds;
    using TimePoint = std::chrono::time_point<std::chrono::steady_clock, Duration>;

    class Clock
    {
    public:
        virtual ~Clock() = default;
        virtual TimePoint now() = 0;
        virtual void sleepUntil(TimePoint time) = 0;
        virtual void yield() = 0;
    };

    // The steady clock with real sleeps.
    static Clock& systemClock();

    // The refresh period of a display refreshing refreshRate times a second
    // (60 when 0, unknown).
    static Duration refreshPeriod(int32_t refreshRate);

    // Whether pacing is on in this process: on unless ORB_FRAME_PACING is
    // "off" or it was switched here (benchmarks and tests switch it off).
    static bool enabledInProcess();
    static void setEnabledInProcess(bool enabled);

    FramePacer(Clock& clock, Duration refreshPeriod);

    // The swap interval asked of the driver and whether the driver took it.
    // Interval 0 asks for no waiting and is never paced; interval 1 refused
    // is paced at once; accepted, it is paced once swaps come back faster
    // than the display refreshes.
    void setSwapInterval(int32_t interval, bool accepted);

    // After each swap: when pacing, waits until the next frame is due.
    void frameSwapped();
    // After a frame that swapped nothing, so waited for no display: unless
    // no waiting was asked (interval 0), waits until the next frame is due.
    void frameKept();

    bool isPacing() const { return pacing_; }

    // How many swaps are timed to judge whether they wait for the display.
    static constexpr uint32_t MeasuredFrames = 30;
    // The sleep ends this long before the frame is due, then yields: sleeps
    // often overshoot, and a late wake-up would cost a frame.
    static constexpr Duration WakeMargin = std::chrono::microseconds(1000);

private:
    void measure(TimePoint now);
    void waitUntil(TimePoint deadline);
    void pace(TimePoint now);

    Clock& clock_;
    Duration period_;
    bool measuring_ = false;
    bool pacing_ = false;
    uint32_t measuredFrames_ = 0;
    std::optional<TimePoint> measureStart_;
    std::optional<TimePoint> nextFrame_;
};
}
