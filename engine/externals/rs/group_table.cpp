/*
 * Hands out the bits that resources are tagged with and keeps, beside the slots, a compact table
 * that tells which priority a mask has. Each change to a slot rebuilds that table under the same
 * lock, so a lookup never meets a half-built one. Groups are passed in and out as copies; the
 * stored slot decides, found by the copy's index.
 */
#include "engine/externals/rs/group_table.h"

#include "engine/internals/logger/logger.h"

#include <algorithm>

namespace Rs
{
std::optional<Group> GroupTable::createGroup()
{
    std::lock_guard lock(mutex_);
    for (int index = 0; index < numGroups_; ++index)
    {
        if (groups_[index])
            continue;
        // The bit follows from the slot, so slot 5 gets mask 32; the 64-bit one keeps the shift
        // valid up to slot 63.
        groups_[index] = Group{index, std::uint64_t(1) << index, 0};
        updateGroupsPriorities();
        return groups_[index];
    }
    return std::nullopt;
}

bool GroupTable::releaseGroup(const Group& group)
{
    std::lock_guard lock(mutex_);
    if (!validIndex(group.index_))
    {
        ORB_NOENTRY();
        return false;
    }
    ORB_CHECK(groups_[group.index_]);
    if (!groups_[group.index_])
        return false;
    groups_[group.index_].reset();
    updateGroupsPriorities();
    return true;
}

bool GroupTable::setGroupPriority(const Group& group, std::uint32_t priority)
{
    std::lock_guard lock(mutex_);
    if (!validIndex(group.index_) || !groups_[group.index_])
    {
        ORB_NOENTRY();
        return false;
    }
    Group& stored = *groups_[group.index_];
    if (stored.priority_ == priority)
        return false;
    stored.priority_ = priority;
    updateGroupsPriorities();
    return true;
}

std::uint32_t GroupTable::getGroupsPriority(std::uint64_t mask) const
{
    std::lock_guard lock(mutex_);
    // Ascending order makes the first match the smallest number: with priorities 0 and 5 stored, a
    // mask with bits of both yields 0.
    for (int i = 0; i < numGroupPriorities_; ++i)
        if (priorities_[i].mask & mask)
            return priorities_[i].priority;
    return 0;
}

void GroupTable::updateGroupsPriorities()
{
    // Entries past the new count keep old values, which no lookup reads.
    numGroupPriorities_ = 0;
    for (const std::optional<Group>& group : groups_)
    {
        if (!group)
            continue;
        const auto begin = priorities_.begin();
        const auto end = begin + numGroupPriorities_;
        const auto same =
            std::find_if(begin, end, [&](const PriorityEntry& entry) { return entry.priority == group->priority_; });
        if (same != end)
        {
            // Groups 0 and 2 at one priority share an entry with mask 5, so there are never more
            // entries than groups in use.
            same->mask |= group->mask_;
            continue;
        }
        priorities_[numGroupPriorities_++] = {group->priority_, group->mask_};
        ORB_CHECK(numGroupPriorities_ <= numGroups_);
    }
    std::sort(priorities_.begin(), priorities_.begin() + numGroupPriorities_,
              [](const PriorityEntry& a, const PriorityEntry& b) { return a.priority < b.priority; });
}
}
