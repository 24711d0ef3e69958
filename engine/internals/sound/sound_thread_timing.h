#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

// The clock and the sleep of a sound thread's worker; tests put in their own.
class SoundThreadTiming
{
public:
    virtual ~SoundThreadTiming() = default;

    virtual std::int64_t nowMicroseconds() = 0;
    // Returns after the time, or earlier once woken.
    virtual void sleepFor(int milliseconds) = 0;
    // Ends the current sleep, or the next one when none runs.
    virtual void wake() = 0;
};

// The steady clock and a sleep on a condition variable.
class WakeableSleep : public SoundThreadTiming
{
public:
    std::int64_t nowMicroseconds() override;
    void sleepFor(int milliseconds) override;
    void wake() override;

private:
    std::mutex mutex_;
    std::condition_variable condition_;
    bool woken_ = false;
};
