/*
 * Replaces the program's global operator new and delete with forms built on malloc and free, so
 * that a request can be measured and, above a limit, refused. The limit and the largest size seen
 * are atomics shared by all threads; an AllocationCeiling object sets both when built and lifts
 * the limit when destroyed. Because that state is global, ceilings must not overlap: a second one
 * clears the first one's record, and its end lifts the limit for both.
 */
#include "engine/internals/physfs_ext/tests/allocation_ceiling.h"

#include <atomic>
#include <cstdlib>
#include <limits>
#include <new>

namespace
{
std::atomic<std::size_t> ceiling{std::numeric_limits<std::size_t>::max()};
std::atomic<std::size_t> largest{0};

void noteRequest(std::size_t size)
{
    std::size_t seen = largest.load(std::memory_order_relaxed);
    // A failed exchange reloads seen, so the loop ends once this size is stored or another thread
    // has stored one at least as large.
    while (size > seen && !largest.compare_exchange_weak(seen, size, std::memory_order_relaxed))
    {
    }
}
}

AllocationCeiling::AllocationCeiling(std::size_t bytes)
{
    largest.store(0);
    ceiling.store(bytes);
}

AllocationCeiling::~AllocationCeiling()
{
    ceiling.store(std::numeric_limits<std::size_t>::max());
}

std::size_t AllocationCeiling::largestRequest() const
{
    return largest.load();
}

namespace
{
void* allocate(std::size_t size)
{
    // Noted before the check, so refused requests count too.
    noteRequest(size);
    if (size > ceiling.load(std::memory_order_relaxed))
        throw std::bad_alloc();
    // malloc(0) may return null, which would pass for exhausted memory.
    if (void* memory = std::malloc(size ? size : 1))
        return memory;
    throw std::bad_alloc();
}

void* allocateOrNull(std::size_t size) noexcept
{
    try
    {
        return allocate(size);
    }
    catch (const std::bad_alloc&)
    {
        return nullptr;
    }
}
}

// Every plain form is replaced: a sanitizer's runtime would otherwise supply
// the ones left out, and pair them with its own allocator.
void* operator new(std::size_t size)
{
    return allocate(size);
}
void* operator new[](std::size_t size)
{
    return allocate(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    return allocateOrNull(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    return allocateOrNull(size);
}
void operator delete(void* memory) noexcept
{
    std::free(memory);
}
void operator delete[](void* memory) noexcept
{
    std::free(memory);
}
void operator delete(void* memory, std::size_t) noexcept
{
    std::free(memory);
}
void operator delete[](void* memory, std::size_t) noexcept
{
    std::free(memory);
}
void operator delete(void* memory, const std::nothrow_t&) noexcept
{
    std::free(memory);
}
void operator delete[](void* memory, const std::nothrow_t&) noexcept
{
    std::free(memory);
}
