#pragma once

#include "engine/externals/rs/group.h"

#include <cstdint>
#include <optional>

// The journal's four resource groups: what the pages show (current, served
// first), what one click away shows (neighbour), the details of the map
// marker pointed at (map hover), and their union (all). A group the
// resource system cannot give is a failed check; the others work on.
class JournalResourceGroups
{
public:
    enum Bit : unsigned
    {
        Current = 1,
        Neighbour = 2,
        MapHover = 4,
    };

    JournalResourceGroups();
    // Unloads what only these groups hold and gives the slots back.
    ~JournalResourceGroups();
    JournalResourceGroups(const JournalResourceGroups&) = delete;
    JournalResourceGroups& operator=(const JournalResourceGroups&) = delete;

    const std::optional<Rs::Group>& current() const { return current_; }
    const std::optional<Rs::Group>& neighbour() const { return neighbour_; }
    const std::optional<Rs::Group>& mapHover() const { return mapHover_; }
    const std::optional<Rs::Group>& all() const { return all_; }

    // The group of one bit; none for a group that could not be made.
    const std::optional<Rs::Group>& ofBit(Bit bit) const;
    // Empties the group of the bit without unloading anything.
    void clear(Bit bit) const;
    // What the calling thread requests while loading into the bit's group.
    std::uint64_t loadingMask(Bit bit) const;
    // The all group becomes the union of the other three; what no group
    // holds any more is unloaded.
    void rebuildAll() const;
    // Every texture of the all group that is not loaded is loaded now.
    // True when any was.
    bool loadTexturesNow() const;

private:
    static std::uint64_t maskOf(const std::optional<Rs::Group>& group) { return group ? group->mask_ : 0; }

    std::optional<Rs::Group> current_;
    std::optional<Rs::Group> neighbour_;
    std::optional<Rs::Group> mapHover_;
    std::optional<Rs::Group> all_;
};
