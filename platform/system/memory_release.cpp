#include "platform/system/memory_release.h"

#include <malloc.h>

namespace Platform
{
void releaseLargeBuffersWhenFreed()
{
    // The allocator's own starting point; setting it stops it from moving.
    constexpr int kMappedFrom = 128 * 1024;
    ::mallopt(M_MMAP_THRESHOLD, kMappedFrom);
    // That also stops the heap's top from being kept: a frame's small
    // allocations would then grow and shrink it by system calls every frame.
    constexpr int kKeptHeapTop = 8 * 1024 * 1024;
    ::mallopt(M_TRIM_THRESHOLD, kKeptHeapTop);
}
}
