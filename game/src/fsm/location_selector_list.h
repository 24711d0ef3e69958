#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace FsmStates
{
// The location files the developer's selector offers, in ascending order,
// shown a page at a time with the player's location marked.
class LocationSelectorList
{
public:
    static constexpr std::size_t pageSize = 40;
    static constexpr const char* currentMarker = "(*) ";

    // Entries are location files relative to the game's folder.
    LocationSelectorList(std::vector<std::string> entries, std::string currentEntry);

    std::size_t size() const { return entries_.size(); }
    const std::string& entry(std::size_t n) const { return entries_[n]; }
    // What the page shows for entry n.
    std::string text(std::size_t n) const;

    bool hasPageAfter(std::size_t start) const { return start + pageSize < entries_.size(); }
    static bool hasPageBefore(std::size_t start) { return start >= pageSize; }

    // Equal paths, whichever kind of slash each uses.
    static bool samePath(const std::string& a, const std::string& b);

private:
    std::vector<std::string> entries_;
    std::string currentEntry_;
};
}
