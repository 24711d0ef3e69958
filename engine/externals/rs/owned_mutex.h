#pragma once

#include <atomic>
#include <mutex>
#include <thread>

namespace Rs
{
// A mutex that remembers which thread holds it, so code that relies on its
// caller holding the lock can check that it does. (Asking through try_lock
// is undefined for the owner and would keep the lock for good otherwise.)
class OwnedMutex
{
public:
    void lock()
    {
        mutex_.lock();
        owner_.store(std::this_thread::get_id(), std::memory_order_relaxed);
    }

    bool try_lock()
    {
        if (!mutex_.try_lock())
            return false;
        owner_.store(std::this_thread::get_id(), std::memory_order_relaxed);
        return true;
    }

    void unlock()
    {
        owner_.store(std::thread::id(), std::memory_order_relaxed);
        mutex_.unlock();
    }

    // Only the owner itself can see its own id here, so a relaxed read is
    // enough to answer for the calling thread.
    bool heldByCurrentThread() const { return owner_.load(std::memory_order_relaxed) == std::this_thread::get_id(); }

private:
    std::mutex mutex_;
    std::atomic<std::thread::id> owner_{};
};
}
