#pragma once

#include <optional>
#include <string_view>

namespace Gamecore
{
// The two kinds of map markers: a story note and a goal.
enum MapMarkerType : int
{
    MMT_Story = 0,
    MMT_Goal = 1,
};

constexpr int mapMarkerTypeCount = 2;

// Exactly "story" or "goal"; any other text is logged.
std::optional<MapMarkerType> getMapMarkerTypeFromString(std::string_view text);
// "unknown" for a value outside the enumeration.
const char* getStringForMapMarkerType(MapMarkerType type);
}
