/*
 * Sleeps that another thread can cut short, with a flag under the mutex carrying a wake over to a
 * sleep not yet begun.
 */
#include "engine/internals/sound/sound_thread_timing.h"

#include <chrono>

std::int64_t WakeableSleep::nowMicroseconds()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void WakeableSleep::sleepFor(int milliseconds)
{
    std::unique_lock lock(mutex_);
    condition_.wait_for(lock, std::chrono::milliseconds(milliseconds), [this] { return woken_; });
    // Several wakes before this point end just one sleep.
    woken_ = false;
}

void WakeableSleep::wake()
{
    {
        std::lock_guard lock(mutex_);
        woken_ = true;
    }
    condition_.notify_one();
}
