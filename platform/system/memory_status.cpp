#include "platform/system/memory_status.h"

#include <sys/sysinfo.h>

namespace Platform
{
std::optional<MemoryStatus> queryMemoryStatus()
{
    struct sysinfo info = {};
    if (::sysinfo(&info) != 0)
        return std::nullopt;
    const std::uint64_t unit = info.mem_unit ? info.mem_unit : 1;
    return MemoryStatus{static_cast<std::uint64_t>(info.totalram) * unit,
                        (static_cast<std::uint64_t>(info.freeram) + info.bufferram) * unit};
}
}
