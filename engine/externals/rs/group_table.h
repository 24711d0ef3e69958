#pragma once

#include "engine/externals/rs/group.h"

#include <array>
#include <cstdint>
#include <mutex>
#include <optional>

namespace Rs
{
// The 64 group slots and the table of distinct priorities, each with the
// union of the masks of the groups that have it, in ascending order. Its
// mutex is a leaf: nothing is locked inside it.
class GroupTable
{
public:
    static constexpr int numGroups_ = 64;

    // The lowest free slot, or none when all are used.
    std::optional<Group> createGroup();
    // False when the slot was not in use.
    bool releaseGroup(const Group& group);
    // False when nothing changed.
    bool setGroupPriority(const Group& group, std::uint32_t priority);
    // The priority of the first entry sharing a bit with the mask; 0 when none.
    std::uint32_t getGroupsPriority(std::uint64_t mask) const;

private:
    struct PriorityEntry
    {
        std::uint32_t priority = 0;
        std::uint64_t mask = 0;
    };

    static bool validIndex(int index) { return index >= 0 && index < numGroups_; }
    void updateGroupsPriorities();

    mutable std::mutex mutex_;
    std::array<std::optional<Group>, numGroups_> groups_;
    std::array<PriorityEntry, numGroups_> priorities_;
    int numGroupPriorities_ = 0;
};
}
