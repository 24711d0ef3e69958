/*
 * Loads one map's description from its XML file into tables of locations and markers keyed by
 * name, together with the background and mask images and their positions. The constructor derives
 * the path from the map id and loads through resourceChanged, which empties everything before
 * reading, so a reload takes the same route as the first load. Reading goes from background to
 * mask, locations and markers, and a parse failure is logged and ends it there. The lookups then
 * serve the tables, answering an unknown name with null or, in the checked form, with an
 * exception.
 */
#include "game/src/spec/journal/gamecore/maps/map_config.h"

#include "engine/internals/logger/logger.h"
#include "engine/internals/physfs_ext/physfs_ext.h"
#include "engine/internals/physfs_ext/resource_path.h"
#include "game/src/spec/journal/gamecore/maps/map_id.h"
#include "engine/internals/tinyxml_ext/tinyxml_ext.h"
#include "engine/internals/tinyxml_ext/tinyxml_ext_exceptions.h"

#include <boost/core/demangle.hpp>
#include <tinyxml.h>

#include <cstdio>
#include <stdexcept>
#include <typeinfo>

namespace Gamecore
{
namespace
{
std::string mapFilePath(int id)
{
    char path[64];
    // Ids count from 0 and file numbers from 1, padded to two digits: id 1 with the name city_lab
    // gives /maps/02_city_lab.xml. The buffer holds at most 63 characters, and a longer path would
    // be cut.
    std::snprintf(path, sizeof(path), "/maps/%02d_%s.xml", id + 1, getMapNameById(static_cast<MapId>(id)));
    return path;
}

// For a polymorphic object typeid gives the actual class, so an exception caught through its base
// is logged under its own name.
template <class Object>
std::string className(const Object& object)
{
    return boost::core::demangle(typeid(object).name());
}
}

MapConfig::MapConfig(int id) : id_(id), path_(mapFilePath(id))
{
    resourceChanged(path_);
}

MapConfig::~MapConfig() = default;

void MapConfig::resourceChanged(const std::string& path)
{
    LoggerPrefix prefix("%s::resourceChanged()", className(*this).c_str());
    // This destroys the stored locations and markers, so pointers and references obtained from the
    // lookups before a reload must not be used after it.
    locations_.clear();
    markers_.clear();
    background_.clear();
    backgroundX_ = backgroundY_ = 0;
    mask_.clear();
    maskOffsetX_ = maskOffsetY_ = 0;
    read(path);
}

void MapConfig::read(const std::string& path)
{
    const std::unique_ptr<char[]> text = PhysFsExt::stringFromFile(path.c_str());
    // A missing file is logged but does not throw: construction succeeds and leaves a map with no
    // locations or markers.
    if (!text)
    {
        ORB_LOG_ERROR("could not open file \"%s\"", path.c_str());
        return;
    }
    TiXmlDocument document;
    if (!TiXmlExt::parseDocument(document, text.get()))
    {
        ORB_LOG_ERROR("could not parse file \"%s\": %s", path.c_str(), document.ErrorDesc());
        return;
    }
    // Failures of this exception family end here, and whatever was stored before them stays. If
    // the third marker is bad, all locations and the first two markers remain usable.
    try
    {
        const TiXmlElement* map = document.FirstChildElement("map");
        if (!map)
        {
            ORB_LOG_ERROR("absent tag \"%s\"", "map");
            throw TiXmlExt::ElementException(path, "map");
        }
        const TiXmlElement& background = TiXmlExt::getFirstChildChecked(*map, "background");
        background_ = makeAbsoluteResourcePath(TiXmlExt::readAttrChecked<std::string>(background, "src").c_str(), path);
        // Positions are optional and fall back to 0, unlike the image source, which is read with
        // the checked form.
        backgroundX_ = TiXmlExt::readAttr<int>(&background, "x", 0);
        backgroundY_ = TiXmlExt::readAttr<int>(&background, "y", 0);
        const TiXmlElement& mask = TiXmlExt::getFirstChildChecked(*map, "mask");
        mask_ = makeAbsoluteResourcePath(TiXmlExt::readAttrChecked<std::string>(mask, "src").c_str(), path);
        maskOffsetX_ = TiXmlExt::readAttr<int>(&mask, "offset_x", 0);
        maskOffsetY_ = TiXmlExt::readAttr<int>(&mask, "offset_y", 0);
        readLocations(*map);
        readMarkers(*map, path);
    }
    catch (const TiXmlExt::Exception& failure)
    {
        ORB_LOG_ERROR("could not parse file \"%s\": %s caught", path.c_str(), className(failure).c_str());
    }
}

void MapConfig::readLocations(const TiXmlElement& map)
{
    const TiXmlElement& locations = TiXmlExt::getFirstChildChecked(map, "locations");
    for (const TiXmlElement* xml = locations.FirstChildElement("location"); xml;
         xml = xml->NextSiblingElement("location"))
    {
        auto location = std::make_unique<MapLocationConfig>(*xml, id_);
        // emplace would silently ignore a second entry of the same name. The check turns it into
        // an error that ends the whole read, so the markers are not reached either.
        if (locations_.contains(location->name_))
        {
            ORB_LOG_ERROR("duplicate location '%s'", location->name_.c_str());
            throw TiXmlExt::Exception();
        }
        // The key is a separate copy because the same call gives the location object away to the
        // table.
        std::string name = location->name_;
        locations_.emplace(std::move(name), std::move(location));
    }
}

// After every location, so that a marker may stand at one defined further down.
void MapConfig::readMarkers(const TiXmlElement& map, const std::string& path)
{
    const TiXmlElement& markers = TiXmlExt::getFirstChildChecked(map, "markers");
    for (const TiXmlElement* xml = markers.FirstChildElement("marker"); xml; xml = xml->NextSiblingElement("marker"))
    {
        auto marker = std::make_unique<MapMarkerConfig>(*xml, path);
        if (markers_.contains(marker->name_))
        {
            ORB_LOG_ERROR("duplicate marker '%s'", marker->name_.c_str());
            throw TiXmlExt::Exception();
        }
        // Guarantees that the location of every stored marker can be found in the table, so users
        // of a marker need not handle a missing one.
        if (!locations_.contains(marker->location_))
        {
            ORB_LOG_ERROR("invalid location '%s' for marker '%s'", marker->location_.c_str(), marker->name_.c_str());
            throw TiXmlExt::Exception();
        }
        std::string name = marker->name_;
        markers_.emplace(std::move(name), std::move(marker));
    }
}

const MapLocationConfig* MapConfig::findLocation(const std::string& name) const
{
    const auto found = locations_.find(name);
    return found == locations_.end() ? nullptr : found->second.get();
}

const MapMarkerConfig* MapConfig::findMarker(const std::string& name) const
{
    const auto found = markers_.find(name);
    return found == markers_.end() ? nullptr : found->second.get();
}

const MapLocationConfig& MapConfig::getLocationChecked(const std::string& name) const
{
    if (const MapLocationConfig* location = findLocation(name))
        return *location;
    ORB_LOG_ERROR("%s::getLocationChecked(): location '%s' not found on map %d", className(*this).c_str(), name.c_str(),
                  id_);
    // Not part of the XML exception family, so it reaches the caller that asked for a name it
    // expected to exist.
    throw std::runtime_error("location not found on map");
}

const MapMarkerConfig& MapConfig::getMarkerChecked(const std::string& name) const
{
    if (const MapMarkerConfig* marker = findMarker(name))
        return *marker;
    ORB_LOG_ERROR("%s::getMarkerChecked(): marker '%s' not found on map %d", className(*this).c_str(), name.c_str(),
                  id_);
    throw std::runtime_error("marker not found on map");
}

void MapConfig::forEachLocation(const std::function<void(const MapLocationConfig&)>& visitor) const
{
    // Visits in ascending name order, not file order. The visitor must not cause a reload, which
    // would clear the table during the loop.
    for (const auto& [name, location] : locations_)
        visitor(*location);
}

void MapConfig::forEachMarker(const std::function<void(const MapMarkerConfig&)>& visitor) const
{
    for (const auto& [name, marker] : markers_)
        visitor(*marker);
}
}
