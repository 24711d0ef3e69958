#pragma once

#include "game/src/spec/journal/gamecore/maps/map_marker_type.h"
#include "engine/internals/tinyxml_ext/crc_string.h"

#include <optional>
#include <string>

class TiXmlElement;

namespace Gamecore
{
// A story note or a goal pinned to a location of a map.
class MapMarkerConfig
{
public:
    // The layouts are resolved against filePath, the map file's path. Throws a
    // TiXmlExt::Exception when an attribute is missing or bad.
    MapMarkerConfig(const TiXmlElement& xml, const std::string& filePath);

    std::string name_;
    MapMarkerType type_ = MMT_Story;
    // Which look of the type's list in the product configuration.
    unsigned subtype_ = 0;
    CrcString tip_;
    std::string location_;
    int x_ = 0;
    int y_ = 0;
    // The details panel in map mode.
    std::optional<std::string> details_;
    // The page in goals and story modes.
    std::optional<std::string> zoom_;
};
}
