/*
 * Converts between map ids and names through one table indexed by id, so a name's position is its
 * id.
 */
#include "game/src/spec/journal/gamecore/maps/map_id.h"

#include "engine/internals/logger/logger.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace Gamecore
{
namespace
{
constexpr std::array<const char*, mapCount> mapNames{"present_days", "city_lab", "grand_hotel", "brackenmoore_tower"};
}

std::optional<MapId> getMapIdByName(std::string name)
{
    const std::string asGiven = name;
    // Taking unsigned char keeps std::tolower defined for bytes above 127, which a signed char
    // would pass as negative numbers.
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (name == "none")
        return std::nullopt;
    for (int id = 0; id < mapCount; ++id)
    {
        if (name == mapNames[id])
            return static_cast<MapId>(id);
    }
    ORB_LOG_ERROR("getMapIdByName(): unrecognized name '%s'", asGiven.c_str());
    return std::nullopt;
}

const char* getMapNameById(MapId id)
{
    // Checked before the table is indexed, since a cast can bring in any int.
    if (id < 0 || id >= mapCount)
    {
        ORB_NOENTRY();
        return "unknown";
    }
    return mapNames[id];
}
}
