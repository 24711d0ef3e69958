#pragma once

#include <cstdint>

namespace Rs
{
// One slot of the resource system's group table. Resources carry the masks
// of the groups they belong to; priority 0 is served first.
struct Group
{
    int index_ = 0;
    std::uint64_t mask_ = 0;
    std::uint32_t priority_ = 0;
};
}
