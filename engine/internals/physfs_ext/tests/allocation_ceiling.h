#pragma once

#include <cstddef>

// While one exists, operator new refuses (std::bad_alloc) any single request
// above the ceiling, so a test finds code that sizes a buffer from a length
// it was told, without touching that much memory. The program that uses it
// links allocation_ceiling.cpp, which replaces the global operator new.
class AllocationCeiling
{
public:
    explicit AllocationCeiling(std::size_t bytes);
    ~AllocationCeiling();

    AllocationCeiling(const AllocationCeiling&) = delete;
    AllocationCeiling& operator=(const AllocationCeiling&) = delete;

    // The largest single request made since the ceiling was set, refused or not.
    std::size_t largestRequest() const;
};
