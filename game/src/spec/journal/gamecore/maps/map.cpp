/*
 * Keeps the running state of one map as two lists of names, known locations and active markers,
 * each checked against the map's configuration before it is added. A new marker goes into the list
 * first, then to the journal as a story note or a goal, and only then are the listeners told.
 * Removing a single marker also clears its unread mark in the journal, while the bulk removals
 * change just this map's list. Loading fills the lists and filters them afterwards.
 */
#include "game/src/spec/journal/gamecore/maps/map.h"

#include "engine/internals/logger/logger.h"
#include "engine/internals/serialize/serialize_archive.h"
#include "engine/internals/serialize/serialize_containers.h"
#include "game/src/spec/journal/gamecore/journal.h"

#include <boost/core/demangle.hpp>

#include <algorithm>
#include <functional>
#include <set>
#include <typeinfo>

namespace Gamecore
{
namespace
{
bool contains(const std::vector<std::string>& names, const std::string& name)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

// Keeps the first of each name the configuration knows, in order.
void keepKnownOnce(std::vector<std::string>& names, const std::function<bool(const std::string&)>& isDefined,
                   const char* kind, int mapId)
{
    // Captured by reference, so each call sees the names kept so far: a saved list a, b, a, x with
    // x undefined ends as a, b.
    std::set<std::string> kept;
    std::erase_if(names, [&](const std::string& name) {
        if (!isDefined(name))
        {
            ORB_LOG_ERROR("saved %s '%s' is not on map %d, dropped", kind, name.c_str(), mapId);
            return true;
        }
        if (!kept.insert(name).second)
        {
            ORB_LOG_ERROR("saved %s '%s' of map %d repeats, dropped", kind, name.c_str(), mapId);
            return true;
        }
        return false;
    });
}
}

// Only the journal's address is stored here and nothing is called on it, so a journal can create
// its maps while it is still being constructed.
Map::Map(Journal& journal, int id) : journal_(&journal), id_(id), config_(id) {}

Map::~Map() = default;

std::string Map::className() const
{
    return boost::core::demangle(typeid(*this).name());
}

bool Map::isLocationKnown(const std::string& name) const
{
    // An undefined name is only logged; the answer still comes from the list.
    if (!config_.findLocation(name))
        ORB_LOG_ERROR("%s::isLocationKnown(): invalid location '%s'", className().c_str(), name.c_str());
    return contains(knownLocations_, name);
}

void Map::addKnownLocation(const std::string& name)
{
    if (!config_.findLocation(name))
    {
        ORB_LOG_ERROR("%s::addKnownLocation(): invalid location '%s'", className().c_str(), name.c_str());
        return;
    }
    // A repeat returns before the notification, so listeners do not rebuild for an unchanged list.
    if (contains(knownLocations_, name))
    {
        ORB_LOG_WARNING("%s::addKnownLocation(): location '%s' is already known", className().c_str(), name.c_str());
        return;
    }
    knownLocations_.push_back(name);
    notifyListeners();
}

bool Map::isMarkerActive(const std::string& name) const
{
    if (!config_.findMarker(name))
        ORB_LOG_ERROR("%s::isMarkerActive(): invalid marker '%s'", className().c_str(), name.c_str());
    return contains(activeMarkers_, name);
}

const MapMarkerConfig* Map::addMarker(const std::string& name)
{
    const MapMarkerConfig* marker = config_.findMarker(name);
    if (!marker)
    {
        ORB_LOG_ERROR("%s::addMarker(): invalid marker '%s'", className().c_str(), name.c_str());
        return nullptr;
    }
    if (contains(activeMarkers_, name))
    {
        ORB_LOG_WARNING("%s::addMarker(): marker '%s' is already active", className().c_str(), name.c_str());
        return nullptr;
    }
    // Added before the calls below, so the journal and the listeners already find the marker
    // active.
    activeMarkers_.push_back(name);
    switch (marker->type_)
    {
    case MMT_Story:
        journal_->onAddStorylineElement(id_, name);
        break;
    case MMT_Goal:
        journal_->onAddGoal(id_, name);
        break;
    }
    notifyListeners();
    return marker;
}

void Map::removeMarker(const std::string& name)
{
    if (!config_.findMarker(name))
    {
        ORB_LOG_ERROR("%s::removeMarker(): invalid marker '%s'", className().c_str(), name.c_str());
        return;
    }
    const auto active = std::find(activeMarkers_.begin(), activeMarkers_.end(), name);
    if (active == activeMarkers_.end())
    {
        ORB_LOG_WARNING("%s::removeMarker(): marker '%s' was not active", className().c_str(), name.c_str());
        return;
    }
    activeMarkers_.erase(active);
    // Every marker is a story note or a goal, and both carry unread marks.
    journal_->removeUnreadMarker(id_, name);
    notifyListeners();
}

void Map::removeAllGoalMarkers()
{
    // The size tells whether anything went: five markers with two goals shrink to three and give
    // one notification, while a list without goals gives none.
    const std::size_t before = activeMarkers_.size();
    std::erase_if(activeMarkers_, [this](const std::string& name) {
        const MapMarkerConfig* marker = config_.findMarker(name);
        return marker && marker->type_ == MMT_Goal;
    });
    if (activeMarkers_.size() != before)
        notifyListeners();
}

void Map::clearMarkers()
{
    // Story notes go as well as goals, and an already empty list stays silent.
    if (activeMarkers_.empty())
        return;
    activeMarkers_.clear();
    notifyListeners();
}

void Map::notifyListeners()
{
    callbacks_.processCallbacks(&MapCallback::onMapChanged, *this);
}

void Map::serialize(SerializeArchive& arc)
{
    try
    {
        // These three values are stored by position, so saving and loading depend on this order.
        arc % enabled_;
        serializePlainContainer(arc, knownLocations_);
        serializePlainContainer(arc, activeMarkers_);
    }
    catch (...)
    {
        // A load that throws midway may leave lists partly filled, so they are filtered before the
        // exception goes on to the caller.
        if (arc.isLoading())
            fitLoaded();
        throw;
    }
    if (arc.isLoading())
        fitLoaded();
}

void Map::fitLoaded()
{
    keepKnownOnce(
        knownLocations_, [this](const std::string& name) { return config_.findLocation(name) != nullptr; }, "location",
        id_);
    keepKnownOnce(
        activeMarkers_, [this](const std::string& name) { return config_.findMarker(name) != nullptr; }, "marker", id_);
}
}
