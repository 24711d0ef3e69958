/*
 * Keeps path entries in sorted order and gives each one's display text, with a marker before the
 * current entry.
 */
#include "game/src/fsm/location_selector_list.h"

#include <algorithm>
#include <utility>

namespace FsmStates
{
namespace
{
char unifiedSlash(char c)
{
    return c == '\\' ? '/' : c;
}
}

LocationSelectorList::LocationSelectorList(std::vector<std::string> entries, std::string currentEntry)
    : entries_(std::move(entries)), currentEntry_(std::move(currentEntry))
{
    std::sort(entries_.begin(), entries_.end());
}

// n counts in sorted order, not in the order passed in, and must be below the number of entries.
std::string LocationSelectorList::text(std::size_t n) const
{
    const std::string& name = entries_[n];
    return samePath(name, currentEntry_) ? currentMarker + name : name;
}

bool LocationSelectorList::samePath(const std::string& a, const std::string& b)
{
    // Compares lengths too, so a mere prefix doesn't match: "a\b" equals "a/b" but not "a/b/c".
    // Letter case counts.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](char x, char y) { return unifiedSlash(x) == unifiedSlash(y); });
}
}
