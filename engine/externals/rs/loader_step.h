#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <utility>

namespace Rs
{
// One step of a loader thread, told apart from its later ones by number. What
// a step builds is its own until the step ends: the main thread leaves the
// handles made in it alone meanwhile.
class LoaderStep
{
public:
    LoaderStep() = default;
    LoaderStep(std::shared_ptr<const std::atomic<std::uint64_t>> runningStep, std::uint64_t number)
        : runningStep_(std::move(runningStep)), number_(number)
    {
    }

    // Acquire: once it has ended, all the step did is seen.
    bool isRunning() const { return runningStep_ && runningStep_->load(std::memory_order_acquire) == number_; }

private:
    // Shared with the loader's record: a handle may outlive the system.
    std::shared_ptr<const std::atomic<std::uint64_t>> runningStep_;
    std::uint64_t number_ = 0;
};
}
