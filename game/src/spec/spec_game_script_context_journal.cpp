// The script functions of the HUD's side panels and of the journal: maps,
// their known locations, markers, goals, chapters and the update effect.
// They change the model and the journal at once and post what the HUD and
// the journal screens should show.
#include "game/src/spec/spec_game_script_context.h"

#include "game/src/fsm/game_base.h"
#include "game/src/fsm/hud/hud_events.h"
#include "game/src/fsm/journal_events.h"
#include "game/src/fsm/location/location_events.h"
#include "game/src/spec/gamecore/spec_model.h"
#include "game/src/spec/journal/gamecore/journal.h"
#include "game/src/spec/journal/gamecore/maps/map.h"
#include "game/src/spec/journal/gamecore/maps/map_id.h"

#include "fini/fsm.h"
#include "engine/internals/logger/logger.h"

#include <array>
#include <vector>

namespace FsmStates
{
namespace
{
// What the debug functions walk: the markers or locations of every map's
// configuration, map after map, each map's in name order, with the running
// total after each map.
template <class Entry>
struct AllMapsList
{
    // Pointers into the maps' configurations, not copies: the list must not outlive them, and an
    // entry can be compared by address with what a map returns.
    std::vector<const Entry*> entries;
    // Running totals, not counts per map: maps of 2, 0 and 3 entries give 2, 2, 5.
    std::array<std::size_t, Gamecore::mapCount> totals{};

    // The map holding entry i.
    int mapOf(std::size_t i) const
    {
        // Finds the first map whose total is above i. With totals 2, 2, 5, entry 1 is in map 0 and
        // entry 2 in map 2, the empty map 1 being passed over. i must be below entries.size(), or
        // the walk runs off the end of totals.
        int id = 0;
        while (totals[id] <= i)
            ++id;
        return id;
    }
};

AllMapsList<Gamecore::MapMarkerConfig> listMarkers(Gamecore::Journal& journal)
{
    AllMapsList<Gamecore::MapMarkerConfig> list;
    for (int id = 0; id < Gamecore::mapCount; ++id)
    {
        journal.getMap(id).getConfig().forEachMarker(
            [&list](const Gamecore::MapMarkerConfig& marker) { list.entries.push_back(&marker); });
        // Taken after the map's own entries are in, which is what mapOf relies on.
        list.totals[id] = list.entries.size();
    }
    return list;
}

// Built in the same way as listMarkers, so mapOf works alike on both lists.
AllMapsList<Gamecore::MapLocationConfig> listLocations(Gamecore::Journal& journal)
{
    AllMapsList<Gamecore::MapLocationConfig> list;
    for (int id = 0; id < Gamecore::mapCount; ++id)
    {
        journal.getMap(id).getConfig().forEachLocation(
            [&list](const Gamecore::MapLocationConfig& location) { list.entries.push_back(&location); });
        list.totals[id] = list.entries.size();
    }
    return list;
}
}

// ---- the HUD's side panels ----

void SpecGameScriptContext::enableHudSides()
{
    ORB_SCRIPT_FUNCTION_PREFIX();
    Gamecore::SpecModel* model = findSpecModel();
    // Panels that are already enabled end the call here, so a script may repeat it without posting
    // a second event.
    if (!model || model->isHudSidesEnabled())
        return;
    // The model changes before the event is posted, so whoever handles the event finds the new
    // state.
    model->setHudSidesEnabled(true);
    getGame().postEvent(HudEvents::ShowSides(false));
}

void SpecGameScriptContext::disableHudSides()
{
    ORB_SCRIPT_FUNCTION_PREFIX();
    Gamecore::SpecModel* model = findSpecModel();
    if (!model || !model->isHudSidesEnabled())
        return;
    model->setHudSidesEnabled(false);
    getGame().postEvent(HudEvents::HideSides(false));
}

// ---- maps ----

void SpecGameScriptContext::enableMap(const std::string& mapName)
{
    ORB_SCRIPT_FUNCTION_PREFIX();
    Gamecore::Map* map = findMap(mapName);
    // A map that is already enabled returns before the unread mark is set, so repeating the call
    // neither marks the maps unread again nor switches the journal's mode.
    if (!map || map->isEnabled())
        return;
    // The journal is dereferenced without a test, which relies on findMap having just found one of
    // its maps. The marker functions below do the same.
    findJournal()->setUnreadMaps(true);
    map->setEnabled(true);
    // The mode is switched first, then the map, and the refresh is posted last, after both
    // switches.
    getGame().postEvent(JournalEvents::SwitchMode(JMT_Map, false, false));
    getGame().postEvent(JournalEvents::SwitchMap());
    getGame().postEvent(JournalEvents::Refresh());
}

void SpecGameScriptContext::disableMap(const std::string& mapName)
{
    ORB_SCRIPT_FUNCTION_PREFIX();
    Gamecore::Map* map = findMap(mapName);
    if (!map || !map->isEnabled())
        return;
    // The unread mark and the journal's mode are left as they are; only the map's state changes.
    map->setEnabled(false);
    getGame().postEvent(JournalEvents::SwitchMap());
    getGame().postEvent(JournalEvents::Refresh());
}

bool SpecGameScriptContext::isMapEnabled(const std::string& mapName)
{
    ORB_SCRIPT_FUNCTION_PREFIX();
    const Gamecore::Map* map = findMap(mapName);
    // An unknown map answers false just like a disabled one; only the log tells them apart.
    return map && map->isEnabled();
}

void SpecGameScriptContext::addKnownMapLocation(const std::string& mapName, const std::string& locationName)
{
    ORB_SCRIPT_FUNCTION_PREFIX();
    if (Gamecore::Map* map = findMap(mapName))
        map->addKnownLocation(locationName);
}

bool SpecGameScriptContext::isMapLocationKnown(const std::string& mapName, const std::string& locationName)
{
    ORB_SCRIPT_FUNCTION_PREFIX();
    const Gamecore::Map* map = findMap(mapName);
    return map && map->isLocationKnown(locationName);
}

// ---- markers and goals ----

void SpecGameScriptContext::addMapMarker(const std::string& mapName, const std::string& markerName)
{
    // Not silent: a goal added this way is also pushed as a new goal.
    addMapMarker(mapName, markerName, false);
}

void SpecGameScriptContext::addMapMarker(const std::string& mapName, const std::string& markerName, bool silent)
{
    ORB_SCRIPT_FUNCTION_PREFIX();
    ORB_LOG_INFO("map '%s', marker '%s'", mapName.c_str(), markerName.c_str());
    Gamecore::Map* map = findMap(mapName);
    if (!map)
        return;
    // Gives the marker's configuration, whose type decides what follows. On null the call ends
    // with no change to the journal's indices and no event.
    const Gamecore::MapMarkerConfig* marker = map->addMarker(markerName);
    if (!marker)
        return;
    Gamecore::Journal& journal = *findJournal();
    if (marker->type_ == Gamecore::MMT_Story)
    {
        // Makes the last entry of the storyline current: with three entries the index becomes 2.
        // The storyline must hold an entry by now, since size() - 1 would wrap on an empty one.
        journal.setCurrentStoryIndex(static_cast<unsigned>(journal.getStoryline().size() - 1));
        getGame().postEvent(HudEvents::PlayNewStoryNoteVfx());
    }
    else if (marker->type_ == Gamecore::MMT_Goal)
    {
        // Silent leaves out only this push. The goal index is still refreshed, and a story marker
        // plays its effect whether silent or not.
        if (!silent)
            journal.pushNewGoal(map->getId(), markerName);
        journal.refreshCurrentGoalIndex(false);
    }
    getGame().postEvent(JournalEvents::Refresh());
}

void SpecGameScriptContext::removeMapMarker(const std::string& mapName, const std::string& markerName)
{
    removeMapMarker(mapName, markerName, false);
}

void SpecGameScriptContext::removeMapMarker(const std::string& mapName, const std::string& markerName,
                                            bool removeFromChapter)
{
    ORB_SCRIPT_FUNCTION_PREFIX();
    Gamecore::Map* map = findMap(mapName);
    if (!map)
        return;
    map->removeMarker(markerName);
    // The type comes from the map's configuration and not from its active markers, so it can still
    // be looked up after the removal. Markers other than goals end the call here, without a
    // refresh event.
    const Gamecore::MapMarkerConfig* marker = map->getConfig().findMarker(markerName);
    if (!marker || marker->type_ != Gamecore::MMT_Goal)
        return;
    Gamecore::Journal& journal = *findJournal();
    // The goal leaves the chapter's list before the current index is refreshed, so the refresh
    // works on the shortened list.
    if (removeFromChapter)
        journal.removeCurrentChapterGoal(map->getId(), markerName);
    journal.refreshCurrentGoalIndex(true);
    getGame().postEvent(JournalEvents::Refresh());
}

bool SpecGameScriptContext::isMapMarkerActive(const std::string& mapName, const std::string& markerName)
{
    ORB_SCRIPT_FUNCTION_PREFIX();
    const Gamecore::Map* map = findMap(mapName);
    return map && map->isMarkerActive(markerName);
}

void SpecGameScriptContext::removeAllMapGoalMarkers(const std::string& mapName)
{
    ORB_SCRIPT_FUNCTION_PREFIX();
    if (Gamecore::Map* map = findMap(mapName))
        map->removeAllGoalMarkers();
}

void SpecGameScriptContext::playJournalUpdateVfx()
{
    ORB_SCRIPT_FUNCTION_PREFIX();
    // Only a request stored in the journal; no event is posted. The position is left as it was,
    // unlike in the overload that takes one.
    if (Gamecore::Journal* journal = findJournal())
        journal->setJournalUpdateVfxRequested(true);
}

void SpecGameScriptContext::playJournalUpdateVfx(float x, float y)
{
    ORB_SCRIPT_FUNCTION_PREFIX();
    Gamecore::Journal* journal = findJournal();
    if (!journal)
        return;
    journal->setJournalUpdateVfxRequested(true);
    journal->setJournalUpdateVfxPos(Vector2(x, y));
}

void SpecGameScriptContext::hideCurrentNewGoalNotification()
{
    // Needs no model, so the event is posted between games as well.
    getGame().postEvent(LocationBubbleEvents::HideCurrentNewGoalNotification());
}

void SpecGameScriptContext::startNewChapter()
{
    ORB_SCRIPT_FUNCTION_PREFIX();
    ORB_LOG_INFO("STARTING NEW CHAPTER");
    Gamecore::Journal* journal = findJournal();
    if (!journal)
        return;
    // The list and its index are reset together, as an old index would point past the end of the
    // emptied list. The markers on the maps stay.
    journal->getCurrentChapterGoals().clear();
    journal->setCurrentGoalIndex(0);
    getGame().postEvent(JournalEvents::Refresh());
}

// ---- for testers ----

void SpecGameScriptContext::debug_clearAllMapMarkers()
{
    ORB_SCRIPT_FUNCTION_PREFIX();
    Gamecore::Journal* journal = findJournal();
    if (!journal)
        return;
    // Clears the markers of every map, then the goals and the storyline, each with its index back
    // at 0 so that neither points into an emptied list.
    for (int id = 0; id < Gamecore::mapCount; ++id)
        journal->getMap(id).clearMarkers();
    journal->getCurrentChapterGoals().clear();
    journal->setCurrentGoalIndex(0);
    journal->getStoryline().clear();
    journal->setCurrentStoryIndex(0);
    getGame().postEvent(JournalEvents::Refresh());
}

void SpecGameScriptContext::debug_addMapMarkers(float start, float quantity)
{
    ORB_SCRIPT_FUNCTION_PREFIX();
    const std::optional<int> first = truncatedNumber(start, "start index");
    // The quantity is looked at only when the start is usable, so an empty count covers both
    // failures and just one of them is logged.
    const std::optional<int> count = first ? truncatedNumber(quantity, "quantity") : std::nullopt;
    if (!count)
        return;
    const int s = *first;
    int q = *count;
    // Both tests see truncated numbers: a start of -0.5 has become 0 and passes, while a quantity
    // of 0.9 has become 0 and is refused.
    if (s < 0)
    {
        ORB_LOG_ERROR("invalid start index %d", s);
        return;
    }
    if (q < 1)
    {
        ORB_LOG_ERROR("invalid quantity %d", q);
        return;
    }
    Gamecore::Journal* journal = findJournal();
    if (!journal)
        return;
    const auto markers = listMarkers(*journal);
    const int n = static_cast<int>(markers.entries.size());
    // Also catches an empty list, since s is at least 0 here.
    if (s >= n)
    {
        ORB_LOG_WARNING("no markers added, start index %d is above total markers quantity %d", s, n);
        return;
    }
    // Compared without adding, which could overflow.
    if (q > n - s)
    {
        // Logged before q changes, so that it shows the quantity asked for. With 10 markers, start
        // 8 and quantity 5, q becomes 2 and markers 8 and 9 are added.
        ORB_LOG_WARNING("start index %d + quantity %d exceeds total markers quantity %d - clamping quantity to %d", s,
                        q, n, n - s);
        q = n - s;
    }
    // s + q is at most n after the clamping, so the sum can't overflow and each index is inside
    // the list.
    for (int i = s; i < s + q; ++i)
    {
        const std::size_t idx = static_cast<std::size_t>(i);
        // Added straight to the map, not through addMapMarker: no new goal is pushed from here,
        // and one refresh after the loop serves all the markers.
        const Gamecore::MapMarkerConfig* markerCfg =
            journal->getMap(markers.mapOf(idx)).addMarker(markers.entries[idx]->name_);
        // Compares addresses: the map must return the very configuration the list points to, which
        // confirms that mapOf chose the right map.
        ORB_CHECK_AS(markerCfg == markers.entries[idx], "markerCfg == markers[idx]");
    }
    getGame().postEvent(JournalEvents::Refresh());
}

void SpecGameScriptContext::debug_enableAllMapLocations()
{
    ORB_SCRIPT_FUNCTION_PREFIX();
    Gamecore::Journal* journal = findJournal();
    if (!journal)
        return;
    const auto locations = listLocations(*journal);
    for (std::size_t i = 0; i < locations.entries.size(); ++i)
    {
        Gamecore::Map& map = journal->getMap(locations.mapOf(i));
        const std::string& name = locations.entries[i]->name_;
        // Locations already known are skipped, so the function can be called again without adding
        // them twice.
        if (!map.isLocationKnown(name))
            map.addKnownLocation(name);
    }
    getGame().postEvent(JournalEvents::Refresh());
}
}
