#include "platform/system/memory_release.h"

#include <malloc.h>

namespace Platform
{
void releaseLargeBuffersWhenFreed()
{
    // The allocator's own starting point; setting it stops it from moving.
    constexpr int kMappedFrom = 128 * 1024;
    ::mallopt(M_MMAP_THRESHOLD, kMappedFrom);
}
}
