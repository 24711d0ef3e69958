#pragma once

#include <cstdint>
#include <optional>

namespace Platform
{
// The machine's physical memory in bytes: all of it, and what is free now
// (including the kernel's buffers, which it gives back on demand).
struct MemoryStatus
{
    std::uint64_t totalPhysical = 0;
    std::uint64_t availablePhysical = 0;
};

// None when the system does not tell.
std::optional<MemoryStatus> queryMemoryStatus();
}
