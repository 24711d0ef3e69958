/*
 * Reads a location's journal map and its place there from the top XML element, warning when either
 * attribute is absent.
 */
#include "game/src/spec/gamecore/location.h"

#include "engine/internals/logger/logger.h"

#include <tinyxml.h>

namespace Gamecore
{
void Location::loadSpecXml(const TiXmlElement& root)
{
    // Cleared first, since each early return below must leave no value from an earlier load.
    mapId_.reset();
    mapLocation_.reset();
    const char* map = root.Attribute("map");
    if (!map)
    {
        ORB_LOG_WARNING("map id not specified! use map=\"none\" if appropriate");
        return;
    }
    // An unknown name is logged by the conversion and keeps the location off the maps.
    mapId_ = getMapIdByName(map);
    if (!mapId_)
        return;
    const char* mapLocation = root.Attribute("map_location");
    if (!mapLocation)
    {
        ORB_LOG_WARNING("map location name not specified! use map_location=\"none\" if appropriate");
        return;
    }
    // Reached only with a map id set, so a place never stands without a map.
    if (std::string_view(mapLocation) != "none")
        mapLocation_ = mapLocation;
}
}
