/*
 * Builds a marker from its XML element, in which the two layouts may be left out and the subtype
 * falls back to 0. Whether the named location exists is not checked here.
 */
#include "game/src/spec/journal/gamecore/maps/map_marker_config.h"

#include "engine/internals/logger/logger.h"
#include "engine/internals/physfs_ext/resource_path.h"
#include "engine/internals/tinyxml_ext/tinyxml_ext.h"

#include <tinyxml.h>

#include <cstring>

namespace Gamecore
{
namespace
{
MapMarkerType readType(const TiXmlElement& xml)
{
    const std::optional<MapMarkerType> type =
        getMapMarkerTypeFromString(TiXmlExt::readAttrChecked<std::string>(xml, "type"));
    // getMapMarkerTypeFromString() has already logged the text; throwing makes an unknown type
    // fail the whole marker, as a missing attribute does.
    if (!type)
        throw TiXmlExt::Exception();
    return *type;
}

std::optional<std::string> readLayout(const TiXmlElement& xml, const char* name, const std::string& filePath)
{
    const char* reference = TiXmlExt::attributeText(&xml, name);
    // Tested before the path is resolved, so an absent attribute gives nullopt and not a path made
    // from nothing.
    if (!reference)
        return std::nullopt;
    return makeAbsoluteResourcePath(reference, filePath);
}
}

MapMarkerConfig::MapMarkerConfig(const TiXmlElement& xml, const std::string& filePath)
    : name_(TiXmlExt::readAttrChecked<std::string>(xml, "name")),
      tip_(TiXmlExt::readAttrChecked<std::string>(xml, "tip"))
{
    ORB_CHECK_AS(!std::strcmp(xml.Value(), "marker"), "!strcmp(xml.Value(), \"marker\")");
    location_ = TiXmlExt::readAttrChecked<std::string>(xml, "location");
    x_ = TiXmlExt::readAttrChecked<int>(xml, "x");
    y_ = TiXmlExt::readAttrChecked<int>(xml, "y");
    type_ = readType(xml);
    subtype_ = TiXmlExt::readAttr<unsigned>(&xml, "subtype", 0);
    details_ = readLayout(xml, "details", filePath);
    zoom_ = readLayout(xml, "zoom", filePath);
}
}
