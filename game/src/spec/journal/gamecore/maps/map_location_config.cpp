/*
 * Builds a location from its XML element: name, tip and position are read as attributes, while the
 * picture and layout paths are put together from the map's number and name and the location's own
 * name.
 */
#include "game/src/spec/journal/gamecore/maps/map_location_config.h"

#include "engine/internals/logger/logger.h"
#include "game/src/spec/journal/gamecore/maps/map_id.h"
#include "engine/internals/tinyxml_ext/tinyxml_ext.h"

#include <tinyxml.h>

#include <cstdio>
#include <cstring>

namespace Gamecore
{
namespace
{
const char* const transparentImage = "common/transparent";

std::string locationsFolder(int mapId)
{
    char folder[64];
    // The folder number is the id plus one, in two digits: id 3 gives
    // "maps/04_brackenmoore_tower/locations/".
    std::snprintf(folder, sizeof(folder), "maps/%02d_%s/locations/", mapId + 1,
                  getMapNameById(static_cast<MapId>(mapId)));
    return folder;
}
}

MapLocationConfig::MapLocationConfig(const TiXmlElement& xml, int mapId)
    : name_(TiXmlExt::readAttrChecked<std::string>(xml, "name")),
      tip_(TiXmlExt::readAttrChecked<std::string>(xml, "tip")), x_(TiXmlExt::readAttrChecked<int>(xml, "x")),
      y_(TiXmlExt::readAttrChecked<int>(xml, "y")), disabledImage_(transparentImage), normalImage_(transparentImage)
{
    ORB_CHECK_AS(!std::strcmp(xml.Value(), "location"), "!strcmp(xml.Value(), \"location\")");
    const std::string folder = locationsFolder(mapId);
    const std::string zone = folder + "zones/" + name_;
    hoverImage_ = zone + "_O";
    // One picture serves as hover, clicked and mask image, so the order of these assignments
    // matters.
    clickedImage_ = hoverImage_;
    currentImage_ = zone + "_S";
    maskImage_ = hoverImage_;
    detailsLayout_ = folder + name_ + ".gui";
}
}
