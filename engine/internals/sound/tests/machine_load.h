#pragma once

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

// Busy threads, one a core and a few more, for as long as it lives: what
// plays must keep up on a machine that has no time to spare.
class MachineLoad
{
public:
    MachineLoad()
    {
        const unsigned count = std::max(std::thread::hardware_concurrency(), 1u) + 4;
        for (unsigned i = 0; i < count; ++i)
            threads_.emplace_back([this] {
                while (!stop_.load(std::memory_order_relaxed))
                {
                }
            });
    }
    ~MachineLoad()
    {
        stop_ = true;
        for (std::thread& thread : threads_)
            thread.join();
    }
    MachineLoad(const MachineLoad&) = delete;
    MachineLoad& operator=(const MachineLoad&) = delete;

private:
    std::atomic<bool> stop_{false};
    std::vector<std::thread> threads_;
};
