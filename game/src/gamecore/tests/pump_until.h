#pragma once

#include "engine/externals/rs/resource_system.h"

#include <chrono>
#include <functional>
#include <thread>

namespace GamecoreTest
{
// Runs the main thread's resource work until done() or the timeout; false on
// the timeout.
inline bool pumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = std::chrono::seconds(20))
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done())
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        Rs::ResourceSystem::instance().processMainThreadIterations();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}
}
