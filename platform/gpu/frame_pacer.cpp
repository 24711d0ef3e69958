/*
 * Delays the caller after a frame until the next one is due, once swaps are known not to wait for
 * the display. Setting the swap interval chooses between pacing at once, measuring first, or
 * neither; measuring turns into pacing when a run of swaps returns too fast. Swapped and kept
 * frames share one deadline, nextFrame_. The process-wide switch is not consulted by the pacing
 * methods, so their callers have to check it.
 */
#include "platform/gpu/frame_pacer.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace Platform::Gpu
{
namespace
{
class SteadyClock : public FramePacer::Clock
{
public:
    FramePacer::TimePoint now() override { return std::chrono::steady_clock::now(); }
    void sleepUntil(FramePacer::TimePoint time) override { std::this_thread::sleep_until(time); }
    void yield() override { std::this_thread::yield(); }
};

enum class Switch : int
{
    Unread,
    On,
    Off,
};
std::atomic<Switch> processSwitch{Switch::Unread};
}

FramePacer::Clock& FramePacer::systemClock()
{
    static SteadyClock clock;
    return clock;
}

FramePacer::Duration FramePacer::refreshPeriod(int32_t refreshRate)
{
    // At 60 Hz the integer division gives 16666666 ns; a negative rate is treated like an unknown
    // one.
    const int32_t rate = refreshRate > 0 ? refreshRate : 60;
    return std::chrono::duration_cast<Duration>(std::chrono::seconds(1)) / rate;
}

bool FramePacer::enabledInProcess()
{
    Switch state = processSwitch.load(std::memory_order_relaxed);
    if (state == Switch::Unread)
    {
        const char* value = std::getenv("ORB_FRAME_PACING");
        const Switch fromEnvironment = value != nullptr && std::strcmp(value, "off") == 0 ? Switch::Off : Switch::On;
        // A switch made meanwhile wins over the environment.
        processSwitch.compare_exchange_strong(state, fromEnvironment);
        // A successful exchange leaves state at Unread, so the value is read back whichever side
        // won.
        state = processSwitch.load(std::memory_order_relaxed);
    }
    return state == Switch::On;
}

void FramePacer::setEnabledInProcess(bool enabled)
{
    processSwitch.store(enabled ? Switch::On : Switch::Off);
}

FramePacer::FramePacer(Clock& clock, Duration refreshPeriod) : clock_(clock), period_(refreshPeriod) {}

void FramePacer::setSwapInterval(int32_t interval, bool accepted)
{
    pacing_ = interval != 0 && !accepted;
    measuring_ = interval != 0 && accepted;
    measuredFrames_ = 0;
    measureStart_.reset();
    nextFrame_.reset();
}

void FramePacer::frameSwapped()
{
    const TimePoint now = clock_.now();
    if (measuring_)
        measure(now);
    // Without pacing the deadline still moves on, so that a kept frame following a swap waits one
    // period from it.
    if (pacing_)
        pace(now);
    else
        nextFrame_ = now + period_; // a swap that waited for the display
}

void FramePacer::frameKept()
{
    if (!pacing_ && !measuring_)
        return;
    // A kept frame says nothing of how swaps wait.
    measureStart_.reset();
    pace(clock_.now());
}

void FramePacer::pace(TimePoint now)
{
    if (!nextFrame_)
    {
        nextFrame_ = now + period_;
        return;
    }
    // With a period of 16 ms and a deadline at 100, a frame at 95 waits and the next is due at
    // 116; one at 110 goes straight on with the next still due at 116; one at 120 starts afresh at
    // 136.
    if (now < *nextFrame_)
    {
        waitUntil(*nextFrame_);
        *nextFrame_ += period_;
    }
    else if (now - *nextFrame_ >= period_)
        nextFrame_ = now + period_; // a frame or more behind: no burst to catch up
    else
        *nextFrame_ += period_;
}

void FramePacer::measure(TimePoint now)
{
    if (!measureStart_)
    {
        measureStart_ = now;
        measuredFrames_ = 0;
        return;
    }
    // The swap that started the clock is not counted. At 60 Hz, 30 waiting swaps take about 500
    // ms, so less than 250 ms means they do not wait.
    if (++measuredFrames_ < MeasuredFrames)
        return;
    // Swaps that wait for the display cannot come back faster than it
    // refreshes; half the time leaves room for a few queued frames.
    if (now - *measureStart_ < period_ * MeasuredFrames / 2)
    {
        // frameSwapped() tests pacing_ after measuring, so this same swap is already paced.
        measuring_ = false;
        pacing_ = true;
        return;
    }
    measureStart_ = now;
    measuredFrames_ = 0;
}

void FramePacer::waitUntil(TimePoint deadline)
{
    if (deadline - clock_.now() > WakeMargin)
        clock_.sleepUntil(deadline - WakeMargin);
    while (clock_.now() < deadline)
        clock_.yield();
}
}
