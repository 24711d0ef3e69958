#pragma once

#include "engine/internals/tinyxml_ext/crc_string.h"

#include <string>

class TiXmlElement;

namespace Gamecore
{
// One clickable region of a map picture. Its pictures and details layout
// follow from the map and the location's name; they are relative paths.
class MapLocationConfig
{
public:
    // Throws a TiXmlExt::Exception when an attribute is missing or bad.
    MapLocationConfig(const TiXmlElement& xml, int mapId);

    std::string name_;
    CrcString tip_;
    int x_ = 0;
    int y_ = 0;
    std::string disabledImage_;
    std::string normalImage_;
    std::string hoverImage_;
    std::string clickedImage_;
    std::string currentImage_;
    std::string maskImage_;
    std::string detailsLayout_;
};
}
