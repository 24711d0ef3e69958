#pragma once

#include "engine/externals/rs/resource_update_callback.h"
#include "game/src/spec/journal/gamecore/maps/map_location_config.h"
#include "game/src/spec/journal/gamecore/maps/map_marker_config.h"

#include <functional>
#include <map>
#include <memory>
#include <string>

namespace Gamecore
{
// One map's definition, read from "/maps/<id + 1>_<name>.xml": the picture,
// its mask, and the locations and markers by name. A file that is missing or
// damaged is logged and leaves what was read before the fault.
class MapConfig : public ResourceUpdateCallback
{
public:
    // Reads the map's file at once.
    explicit MapConfig(int id);
    MapConfig(const MapConfig&) = delete;
    MapConfig& operator=(const MapConfig&) = delete;
    ~MapConfig() override;

    void resourceChanged(const std::string& path) override;

    const MapLocationConfig* findLocation(const std::string& name) const;
    const MapMarkerConfig* findMarker(const std::string& name) const;
    // For names taken from this configuration: an unknown one is logged and
    // thrown as std::runtime_error.
    const MapLocationConfig& getLocationChecked(const std::string& name) const;
    const MapMarkerConfig& getMarkerChecked(const std::string& name) const;

    // In name order (byte order).
    void forEachLocation(const std::function<void(const MapLocationConfig&)>& visitor) const;
    void forEachMarker(const std::function<void(const MapMarkerConfig&)>& visitor) const;

    int getId() const { return id_; }
    const std::string& getPath() const { return path_; }
    const std::string& getBackground() const { return background_; }
    int getBackgroundX() const { return backgroundX_; }
    int getBackgroundY() const { return backgroundY_; }
    const std::string& getMask() const { return mask_; }
    int getMaskOffsetX() const { return maskOffsetX_; }
    int getMaskOffsetY() const { return maskOffsetY_; }

private:
    void read(const std::string& path);
    void readLocations(const TiXmlElement& map);
    void readMarkers(const TiXmlElement& map, const std::string& path);

    int id_;
    std::string path_;
    std::string background_;
    int backgroundX_ = 0;
    int backgroundY_ = 0;
    std::string mask_;
    int maskOffsetX_ = 0;
    int maskOffsetY_ = 0;
    std::map<std::string, std::unique_ptr<MapLocationConfig>> locations_;
    std::map<std::string, std::unique_ptr<MapMarkerConfig>> markers_;
};
}
