#pragma once

#include "engine/internals/callback/callback.h"
#include "engine/internals/serialize/serializable.h"
#include "game/src/spec/journal/gamecore/maps/map_callback.h"
#include "game/src/spec/journal/gamecore/maps/map_config.h"

#include <string>
#include <vector>

namespace Gamecore
{
class Journal;

// One of the journal's maps while the game runs: whether it may be shown,
// which of its locations the player knows and which markers are active, in
// the order they came. Names outside the configuration are logged and
// ignored; a loaded game keeps only the names today's configuration has.
class Map : public Serializable
{
public:
    // Reads the map's file at once.
    Map(Journal& journal, int id);
    Map(const Map&) = delete;
    Map& operator=(const Map&) = delete;
    virtual ~Map();

    const MapConfig& getConfig() const { return config_; }
    int getId() const { return id_; }

    // No notification: whoever switches a map refreshes the journal.
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled) { enabled_ = enabled; }

    bool isLocationKnown(const std::string& name) const;
    void addKnownLocation(const std::string& name);

    bool isMarkerActive(const std::string& name) const;
    // Activates the marker and hands a story note or goal to the journal;
    // none when the marker is unknown or active already.
    const MapMarkerConfig* addMarker(const std::string& name);
    // Leaves the journal's storyline and goals as they are; only the unread
    // mark goes.
    void removeMarker(const std::string& name);
    // Notifies once when any goal went; unread marks stay.
    void removeAllGoalMarkers();
    void clearMarkers();

    const std::vector<std::string>& getKnownLocations() const { return knownLocations_; }
    const std::vector<std::string>& getActiveMarkers() const { return activeMarkers_; }

    // Listeners are told in the order they registered and leave when destroyed.
    void addCallback(MapCallback& listener) { callbacks_.addCallback(listener); }

    // Loading sends no notification.
    void serialize(SerializeArchive& arc) override;

private:
    void notifyListeners();
    // Drops loaded names the configuration lacks and repeats of a name.
    void fitLoaded();
    std::string className() const;

    Journal* journal_;
    int id_;
    MapConfig config_;
    bool enabled_ = false;
    std::vector<std::string> knownLocations_;
    std::vector<std::string> activeMarkers_;
    CallbackSystem<MapCallback> callbacks_;
};
}
