/*
 * Keeps the journal's state: one Map per id, and lists of markers, each given by map id and name,
 * for new goals, the storyline, the current chapter's goals and unread entries. Adding a storyline
 * element or a goal also marks it unread, while new goals wait in a separate queue until
 * popNewGoal() takes them. The lists don't store a marker's type; it is looked up in the map's
 * config when asked for. After a load, complete or broken off, fitLoaded() brings lists, mode and
 * indices back in line with the maps, since other methods use them without further repair.
 */
#include "game/src/spec/journal/gamecore/journal.h"

#include "game/src/fsm/journal_mode_type.h"
#include "engine/internals/logger/logger.h"
#include "engine/internals/serialize/serialize_archive.h"
#include "engine/internals/serialize/serialize_containers.h"
#include "game/src/spec/journal/gamecore/maps/map_id.h"

#include <boost/core/demangle.hpp>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <stdexcept>
#include <typeinfo>

namespace Gamecore
{
namespace
{
const char* mapName(int mapId)
{
    return getMapNameById(static_cast<MapId>(mapId));
}

// A marker is sought by map id and name together, as names alone don't say which map is meant.
// Being a template, it gives a const or a mutable iterator to match the list.
template <class List>
auto findMarker(List& list, int mapId, const std::string& name)
{
    return std::find(list.begin(), list.end(), Journal::MapMarkerDef(mapId, name));
}

// An empty list accepts only index 0 and needs its own case, because size - 1 would wrap around.
// Index 7 in a list of 3 becomes 2; index 4 in an empty list becomes 0.
unsigned fitIndex(unsigned index, std::size_t size, const char* name)
{
    if (size == 0 ? index == 0 : index < size)
        return index;
    const unsigned fitted = size == 0 ? 0 : static_cast<unsigned>(size - 1);
    ORB_LOG_ERROR("saved %s %u is past its list of %zu, %u taken", name, index, size, fitted);
    return fitted;
}
}

void Journal::MapMarkerDef::serialize(SerializeArchive& arc)
{
    arc % mapId_ % markerName_;
}

Journal::Journal()
{
    // Fills every slot, with the id equal to the position, so getMap() can index and dereference
    // without a null test.
    for (int id = 0; id < static_cast<int>(maps_.size()); ++id)
        maps_[id] = std::make_unique<Map>(*this, id);
}

Journal::~Journal() = default;

std::string Journal::className() const
{
    return boost::core::demangle(typeid(*this).name());
}

bool Journal::isValidMapId(int mapId) const
{
    return mapId >= 0 && static_cast<std::size_t>(mapId) < maps_.size();
}

// An invalid id is reported and answered with map 0, so the caller gets a usable reference, though
// to a different map than it asked for.
Map& Journal::getMap(int id)
{
    if (!isValidMapId(id))
    {
        ORB_CHECK_AS(false, "id < ARRAY_SIZE(maps_)");
        return *maps_[0];
    }
    return *maps_[id];
}

const Map& Journal::getMap(int id) const
{
    // Casting const away lets both overloads share one range check; the other overload changes
    // nothing, and the result is const again.
    return const_cast<Journal&>(*this).getMap(id);
}

void Journal::pushNewGoal(int mapId, const std::string& goalName)
{
    ORB_CHECK_AS(getMap(mapId).getConfig().getMarkerChecked(goalName).type_ == MMT_Goal,
                 "getMap(mapId).getConfig().getMarkerChecked(goalName).type_ == MMT_Goal");
    // Repeats are accepted here, unlike in the other lists, and fitLoaded() keeps them too.
    newGoals_.emplace_back(mapId, goalName);
}

// Takes the oldest goal first. The name is moved out before its entry is popped, and with an empty
// queue both outputs stay untouched.
bool Journal::popNewGoal(int& mapId, std::string& goalName)
{
    if (newGoals_.empty())
        return false;
    mapId = newGoals_.front().mapId_;
    goalName = std::move(newGoals_.front().markerName_);
    newGoals_.pop_front();
    return true;
}

void Journal::onAddStorylineElement(int mapId, const std::string& name)
{
    // Marked before the test for a repeat, so adding a known element again makes it unread once
    // more while the storyline keeps its single entry. onAddGoal() follows the same order.
    addUnreadMarker(mapId, name);
    if (findMarker(storyline_, mapId, name) != storyline_.end())
    {
        ORB_LOG_ERROR("%s::onAddStorylineElement(): storyline element '%s' (map '%s') is already in list!",
                      className().c_str(), name.c_str(), mapName(mapId));
        return;
    }
    storyline_.emplace_back(mapId, name);
}

void Journal::onAddGoal(int mapId, const std::string& name)
{
    addUnreadMarker(mapId, name);
    if (findMarker(currentChapterGoals_, mapId, name) != currentChapterGoals_.end())
    {
        ORB_LOG_ERROR("%s::onAddGoal(): goal '%s' (map '%s') is already in current chapter's list!",
                      className().c_str(), name.c_str(), mapName(mapId));
        return;
    }
    currentChapterGoals_.emplace_back(mapId, name);
}

// Touches only the chapter's list; an unread mark on the goal stays until it is removed
// separately.
void Journal::removeCurrentChapterGoal(int mapId, const std::string& name)
{
    const auto goal = findMarker(currentChapterGoals_, mapId, name);
    if (goal == currentChapterGoals_.end())
    {
        ORB_LOG_ERROR("%s::removeCurrentChapterGoal(): goal not found in list, nothing to remove (map: %s, marker: %s)",
                      className().c_str(), mapName(mapId), name.c_str());
        return;
    }
    currentChapterGoals_.erase(goal);
}

// A bad index leaves both outputs as they were, so a caller should not rely on them being filled.
// getCurrentChapterGoal() behaves alike.
void Journal::getStorylineElement(unsigned index, int& mapId, std::string& name) const
{
    ORB_CHECK(index < storyline_.size());
    if (index >= storyline_.size())
        return;
    mapId = storyline_[index].mapId_;
    name = storyline_[index].markerName_;
}

void Journal::getCurrentChapterGoal(unsigned index, int& mapId, std::string& name) const
{
    ORB_CHECK(index < currentChapterGoals_.size());
    if (index >= currentChapterGoals_.size())
        return;
    mapId = currentChapterGoals_[index].mapId_;
    name = currentChapterGoals_[index].markerName_;
}

std::optional<unsigned> Journal::findStorylineElement(int mapId, const std::string& name) const
{
    const auto element = findMarker(storyline_, mapId, name);
    if (element == storyline_.end())
        return std::nullopt;
    return static_cast<unsigned>(element - storyline_.begin());
}

// Chooses which goal is current: the present one if it may be kept and is still active, else the
// latest added active one, else simply the last. An empty list gives 0, the value fitIndex() also
// accepts for it.
void Journal::refreshCurrentGoalIndex(bool keepCurrent)
{
    const auto isActive = [this](const MapMarkerDef& goal) {
        return getMap(goal.mapId_).isMarkerActive(goal.markerName_);
    };
    if (keepCurrent && currentGoalIndex_ < currentChapterGoals_.size() &&
        isActive(currentChapterGoals_[currentGoalIndex_]))
        return;
    const auto latestActive = std::find_if(currentChapterGoals_.rbegin(), currentChapterGoals_.rend(), isActive);
    if (latestActive != currentChapterGoals_.rend())
    {
        // Turns the reverse iterator into a forward index. With five goals of which 1 and 3 are
        // active, the search stops at 3, its distance to rend() is 4, and 4 - 1 = 3.
        currentGoalIndex_ = static_cast<unsigned>(std::distance(latestActive, currentChapterGoals_.rend()) - 1);
        return;
    }
    currentGoalIndex_ = currentChapterGoals_.empty() ? 0 : static_cast<unsigned>(currentChapterGoals_.size() - 1);
}

void Journal::addUnreadMarker(int mapId, const std::string& name)
{
    ORB_LOG_DEBUG("Journal: adding unread marker '%s' (map '%s')", name.c_str(), mapName(mapId));
    if (findMarker(unreadMarkers_, mapId, name) == unreadMarkers_.end())
        unreadMarkers_.emplace_back(mapId, name);
}

void Journal::removeUnreadMarker(int mapId, const std::string& name)
{
    const auto unread = findMarker(unreadMarkers_, mapId, name);
    // A marker that isn't unread is an ordinary case here, so nothing is logged.
    if (unread == unreadMarkers_.end())
        return;
    ORB_LOG_DEBUG("Journal: removing unread marker '%s' (map '%s')", name.c_str(), mapName(mapId));
    unreadMarkers_.erase(unread);
}

void Journal::removeUnreadGoals()
{
    ORB_LOG_DEBUG("Journal: removing all unread goals...");
    std::erase_if(unreadMarkers_, [this](const MapMarkerDef& marker) {
        // An entry whose type can't be found also compares unequal to MMT_Goal, so it stays in the
        // list.
        if (findMarkerType(marker) != MMT_Goal)
            return false;
        ORB_LOG_DEBUG("removing unread goal '%s' (map '%s')", marker.markerName_.c_str(), mapName(marker.mapId_));
        return true;
    });
}

bool Journal::isUnreadMarker(int mapId, const std::string& name) const
{
    return findMarker(unreadMarkers_, mapId, name) != unreadMarkers_.end();
}

std::optional<MapMarkerType> Journal::findMarkerType(const MapMarkerDef& marker) const
{
    // Entries pass through the maps' checks or the fitting after a load; an
    // unknown one here is logged rather than let out of the dispatch.
    if (!isValidMapId(marker.mapId_))
    {
        ORB_LOG_ERROR("%s: marker '%s' names no map (%d)", className().c_str(), marker.markerName_.c_str(),
                      marker.mapId_);
        return std::nullopt;
    }
    // Only a runtime_error from the lookup becomes "no type"; other exceptions pass through. An
    // empty result equals no marker type, so the unread queries skip such an entry.
    try
    {
        return maps_[marker.mapId_]->getConfig().getMarkerChecked(marker.markerName_).type_;
    }
    catch (const std::runtime_error&)
    {
        return std::nullopt;
    }
}

bool Journal::hasUnreadOfType(MapMarkerType type) const
{
    return std::any_of(unreadMarkers_.begin(), unreadMarkers_.end(),
                       [this, type](const MapMarkerDef& marker) { return findMarkerType(marker) == type; });
}

bool Journal::hasUnreadGoals() const
{
    return hasUnreadOfType(MMT_Goal);
}

bool Journal::hasUnreadStory() const
{
    return hasUnreadOfType(MMT_Story);
}

// New marks are appended, so the first match is the story marked unread the longest. Without one,
// the outputs are left alone.
bool Journal::getFirstUnreadStory(int& mapId, std::string& name) const
{
    const auto story = std::find_if(unreadMarkers_.begin(), unreadMarkers_.end(),
                                    [this](const MapMarkerDef& marker) { return findMarkerType(marker) == MMT_Story; });
    if (story == unreadMarkers_.end())
        return false;
    mapId = story->mapId_;
    name = story->markerName_;
    return true;
}

bool Journal::isTutorialFinished(JournalTutorialStage stage) const
{
    // The conversion to unsigned turns a negative stage into a huge number, so one comparison
    // covers both ends. It also keeps the array from being read for an unknown stage.
    const bool known = static_cast<unsigned>(stage) <= JT_Last;
    ORB_CHECK_AS(known, "tutorial <= JT_Last");
    return known && tutorialFinished_[stage];
}

void Journal::onCloseTutorial(JournalTutorialStage stage)
{
    ORB_CHECK_AS(!isTutorialFinished(stage), "!isTutorialFinished(tutorial)");
    if (static_cast<unsigned>(stage) <= JT_Last)
        tutorialFinished_[stage] = true;
}

void Journal::serializeNewGoals(SerializeArchive& arc)
{
    // The count goes ahead of the entries, so loading knows how many to read. A load replaces the
    // queue rather than adding to it.
    if (arc.isSaving())
    {
        SerializeContainers::saveCount(arc, newGoals_.size());
        for (MapMarkerDef& goal : newGoals_)
            arc % goal;
        return;
    }
    newGoals_.clear();
    const std::int32_t count = SerializeContainers::loadCount(arc);
    for (std::int32_t i = 0; i < count; ++i)
    {
        MapMarkerDef goal;
        arc % goal;
        newGoals_.push_back(std::move(goal));
    }
}

// The same statements save and load, so their order is the save format: moving, adding or removing
// one makes existing saves read into the wrong fields.
void Journal::serializeDerived(SerializeArchive& arc)
{
    try
    {
        for (std::unique_ptr<Map>& map : maps_)
            arc % *map;
        arc % journalUpdateVfxRequested_;
        serializeNested(arc, journalUpdateVfxPos_,
                        [](SerializeArchive& a, std::optional<Vector2>& pos) { serializeOptional(a, pos); });
        serializeNewGoals(arc);
        serializePlainContainer(arc, storyline_);
        serializePlainContainer(arc, currentChapterGoals_);
        for (bool& finished : tutorialFinished_)
            arc % finished;
        arc % currentMode_ % currentGoalIndex_ % currentStoryIndex_;
        serializePlainContainer(arc, unreadMarkers_);
        arc % unreadMaps_;
    }
    catch (...)
    {
        // What was read before the damage is fitted all the same: the
        // journal stays usable whatever its owner does next.
        if (arc.isLoading())
            fitLoaded();
        // Passed on after the fitting, so the owner still learns that the load failed.
        throw;
    }
    if (arc.isLoading())
        fitLoaded();
}

// The lists are cleaned before the indices are fitted, because dropping entries shortens them.
// With a storyline of 4 and a story index of 3, one dropped entry leaves size 3 and the index
// becomes 2.
void Journal::fitLoaded()
{
    const auto keepKnown = [this](auto& list, const char* listName, bool once) {
        // Entries already accepted are remembered in a list of their own, since erase_if shifts
        // elements while it runs and the source can't be searched reliably. The first of several
        // equal entries survives: A, B, A becomes A, B.
        std::vector<MapMarkerDef> kept;
        std::erase_if(list, [&](const MapMarkerDef& marker) {
            if (!isValidMapId(marker.mapId_) || !maps_[marker.mapId_]->getConfig().findMarker(marker.markerName_))
            {
                ORB_LOG_ERROR("saved %s entry '%s' (map %d) is on no map, dropped", listName,
                              marker.markerName_.c_str(), marker.mapId_);
                return true;
            }
            // The new goal queue passes false here, so only its unknown markers are dropped and
            // its repeats remain.
            if (!once)
                return false;
            if (std::find(kept.begin(), kept.end(), marker) != kept.end())
            {
                ORB_LOG_ERROR("saved %s entry '%s' (map %d) repeats, dropped", listName, marker.markerName_.c_str(),
                              marker.mapId_);
                return true;
            }
            kept.push_back(marker);
            return false;
        });
    };
    keepKnown(newGoals_, "new goal", false);
    keepKnown(storyline_, "storyline", true);
    keepKnown(currentChapterGoals_, "goal", true);
    keepKnown(unreadMarkers_, "unread", true);
    if (currentMode_ < JMT_Map || currentMode_ > JMT_Story)
    {
        ORB_LOG_ERROR("saved journal mode %d is unknown, the map mode taken", currentMode_);
        currentMode_ = JMT_Map;
    }
    currentGoalIndex_ = fitIndex(currentGoalIndex_, currentChapterGoals_.size(), "goal index");
    currentStoryIndex_ = fitIndex(currentStoryIndex_, storyline_.size(), "story index");
    // One infinite or NaN coordinate is enough to drop the whole position; an absent one is left
    // as it is.
    if (journalUpdateVfxPos_ && !(std::isfinite(journalUpdateVfxPos_->x) && std::isfinite(journalUpdateVfxPos_->y)))
    {
        ORB_LOG_ERROR("saved journal effect position is no number, dropped");
        journalUpdateVfxPos_.reset();
    }
}
}
