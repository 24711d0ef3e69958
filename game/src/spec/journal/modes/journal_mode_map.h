#pragma once

#include "game/src/spec/journal/gamecore/maps/map_callback.h"
#include "game/src/spec/journal/modes/journal_mode.h"

#include "engine/externals/rs/resource_update_callback.h"

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Gamecore
{
class Map;
class MapLocationConfig;
class MapMarkerConfig;
}

namespace Gui
{
class Button;
class GuiManager;
}

namespace FsmStates
{
// The map shown, with a button per location and per marker, the buttons
// that switch to the other maps, and the details of what is pointed at.
class JournalModeMap : public JournalMode, public ResourceUpdateCallback, public Gamecore::MapCallback
{
public:
    static constexpr const char* baseLayout = "maps/_map_common.gui";
    static constexpr const char* locationButtonPrefix = "loc_btn_";
    static constexpr const char* markerButtonPrefix = "marker_btn_";

    struct LocationRecord
    {
        const Gamecore::MapLocationConfig* location;
        Gui::Button* button_;
    };
    struct MarkerRecord
    {
        const Gamecore::MapMarkerConfig* marker;
        Gui::Button* button_;
    };

    explicit JournalModeMap(JournalModeHost& host);
    ~JournalModeMap() override;

    Gamecore::Map* getActiveMap() const { return activeMap_; }
    // A failed check when no map is shown.
    Gamecore::Map* getActiveMapChecked() const;
    // Without an id, or with one of a disabled map: the map of the player's
    // location when enabled, else map 0 when enabled, else none. The buttons
    // are rebuilt at the next update when the map or the player's place on
    // it changed.
    void setActiveMap(std::optional<int> mapId);
    // Rebuilds the map's picture and buttons.
    void initGui();

    // The visible, enabled button under the point.
    const Gamecore::MapLocationConfig* findLocationButtonAt(int x, int y) const;
    const Gamecore::MapMarkerConfig* findMarkerButtonAt(int x, int y) const;

    void showLocationDetails(const std::string& locationName);
    // The player's location, given with its map: named only under that
    // map, nothing shown under another.
    void showCurrentLocation(const std::string& locationName, int mapId);
    // False, changing nothing else, when the marker has no details layout.
    bool showMarkerDetails(const std::string& markerName);
    void loadHoveredMarkerDetails();
    void clearCurrentLocation();

    // The player's place on the map shown.
    const std::optional<std::string>& getCurrentMapLocation() const { return currentMapLocation_; }
    const std::optional<std::string>& getHoveredMarker() const { return hoveredMarker_; }
    const std::vector<LocationRecord>& getLocations() const { return locations_; }
    const std::vector<MarkerRecord>& getMarkers() const { return markers_; }
    // The button switching to that map; null when the layout lacks it.
    Gui::Button* getSwitchButton(int mapId) const;

    Gui::GuiManager& getBase() const { return *guiBase_; }
    Gui::GuiManager* getLocationsGui() const { return guiLocations_.get(); }
    Gui::GuiManager* getMarkersGui() const { return guiMarkers_.get(); }
    Gui::GuiManager* getDetails() const { return details_.get(); }

    void forEachGui(const GuiVisitor& visitor) override;
    void refresh() override;
    void loadCurrentResources() override;
    void loadNeighbourResources() override;

    void resourceChanged(const std::string& path) override;
    void onMapChanged(Gamecore::Map& map) override;

protected:
    void updateImpl(float seconds) override;

private:
    void createLocationButton(const Gamecore::MapLocationConfig& location);
    void createMarkerButton(const Gamecore::MapMarkerConfig& marker);

    std::array<Gui::Button*, 4> switchButtons_{};
    std::unique_ptr<Gui::GuiManager> guiBase_;
    std::unique_ptr<Gui::GuiManager> guiLocations_;
    std::unique_ptr<Gui::GuiManager> guiMarkers_;
    std::unique_ptr<Gui::GuiManager> details_;
    Gamecore::Map* activeMap_ = nullptr;
    std::optional<std::string> currentMapLocation_;
    std::vector<LocationRecord> locations_;
    std::vector<MarkerRecord> markers_;
    bool rebuild_ = false;
    std::optional<std::string> hoveredMarker_;
};
}
