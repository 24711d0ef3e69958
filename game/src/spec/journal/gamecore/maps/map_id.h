#pragma once

#include <optional>
#include <string>

namespace Gamecore
{
// The journal's maps; a map's name is used in its file name, its folders and
// in scripts.
enum MapId : int
{
    MID_PresentDays = 0,
    MID_CityLab = 1,
    MID_GrandHotel = 2,
    MID_Brackenmoore = 3,
};

constexpr int mapCount = 4;

// Any letter case; "none" gives no map silently, an unknown name is logged.
std::optional<MapId> getMapIdByName(std::string name);
// "unknown" for an id outside the enumeration.
const char* getMapNameById(MapId id);
}
