/*
 * Runs the map screen while it is the open mode, across three GUIs: the markers, the locations and
 * the base with its map switch buttons. Input is offered to them in that order, and the callbacks
 * it fires keep the hovered names, show details or post a switch of map or mode. The callbacks
 * come off at BeforeRefreshMapGui and go back on at AfterRefreshMapGui, so these events have to
 * arrive in pairs. A clicked goal marker becomes the current goal, and any other marker is handed
 * to the story mode.
 */
#include "game/src/spec/journal/open/journal_open_map.h"

#include "game/src/spec/journal/gamecore/journal.h"
#include "game/src/spec/journal/gamecore/maps/map.h"
#include "game/src/spec/journal/gamecore/maps/map_id.h"
#include "game/src/spec/journal/journal_widget_reactions.h"
#include "game/src/spec/journal/modes/journal_mode_goals.h"
#include "game/src/spec/journal/modes/journal_mode_map.h"
#include "game/src/spec/journal/modes/journal_mode_story.h"

#include "engine/internals/engine/gui/button.h"
#include "engine/internals/engine/gui/gui_manager.h"
#include "engine/internals/engine/gui/widget.h"
#include "fini/fsm.h"
#include "fini/state_registration.h"
#include "engine/internals/logger/logger.h"

#include <boost/core/demangle.hpp>

#include <typeinfo>

namespace FsmStates::JournalOpenStates
{
namespace
{
const Fini::StateRegistration<Map> mapRegistration;

// A location or marker button in this state gets no callbacks from attachGuiCallbacks(), so it
// neither shows details nor reacts to a click.
constexpr int disabledState = 3;

CrcString switchButtonId(int mapId)
{
    return CrcString(std::string("switch_to_") + Gamecore::getMapNameById(Gamecore::MapId(mapId)));
}

// A null GUI counts as one that did not take the event, so react() can offer events without
// testing for the marker or location GUI first.
bool offer(Gui::GuiManager* gui, const FsmEvents::MouseEvent& event)
{
    return gui && gui->onMouseEvent(event.kind, event.x, event.y, 0);
}

bool offer(Gui::GuiManager* gui, const FsmEvents::KeyboardEvent& event)
{
    return gui && gui->onKeyEvent(event.kind, event.key);
}

// Visits each created button that has an id, a failed check for one without.
template <class Records, class Visit>
void forEachButton(const Records& records, const char* check, Visit visit)
{
    for (const auto& record : records)
    {
        ORB_CHECK_AS(record.button_->getId(), check);
        if (record.button_->getId())
            visit(record, *record.button_->getId());
    }
}
}

Map::Map() : screen_(getJournal().getMapMode()), model_(getJournal().getJournalModel())
{
    getJournal().setCurrentMode(JMT_Map);
    model_.setUnreadMaps(false);
    attachGuiCallbacks();
}

Map::~Map()
{
    // The callbacks capture this and hang on GUIs that belong to the screen, so they have to come
    // off before the state is gone.
    detachGuiCallbacks();
    hoveredLocation_.reset();
    hoveredMarker_.reset();
}

void Map::declare(Fini::StateDesc& desc)
{
    Fini::addReactions<Map, FsmEvents::MouseEvent, FsmEvents::KeyboardEvent, FsmEvents::UpdateCursor,
                       FsmEvents::UpdateCursorTooltip, JournalEvents::BeforeRefreshMapGui,
                       JournalEvents::AfterRefreshMapGui>(desc);
}

void Map::attachGuiCallbacks()
{
    // Attaching twice without a detach in between fails this check.
    ORB_CHECK(!callbacksAttached_);
    callbacksAttached_ = true;
    for (int mapId = 0; mapId < Gamecore::mapCount; ++mapId)
        JournalWidgetReactions::onClick(screen_.getBase(), switchButtonId(mapId),
                                        [this, mapId] { postEvent(JournalEvents::SwitchMap(unsigned(mapId))); });
    forEachButton(screen_.getLocations(), "location.button_->getId()", [this](const auto& record, const CrcString& id) {
        if (record.button_->getState() == disabledState)
            return;
        // The button's own manager is used because location and marker buttons do not sit in the
        // base GUI that holds the switch buttons.
        Gui::GuiManager& gui = record.button_->getGuiManager();
        // The callback captures a copy of the name, so it does not depend on the record staying
        // where it is.
        const std::string name = record.location->name_;
        JournalWidgetReactions::onMouseEnter(gui, id, [this, name] { onLocationEnter(name); });
        JournalWidgetReactions::onMouseLeave(gui, id, [this] { onLocationLeave(); });
    });
    forEachButton(screen_.getMarkers(), "marker.button_->getId()", [this](const auto& record, const CrcString& id) {
        if (record.button_->getState() == disabledState)
            return;
        Gui::GuiManager& gui = record.button_->getGuiManager();
        const std::string name = record.marker->name_;
        JournalWidgetReactions::onClick(gui, id, [this, name] { onMarkerClick(name); });
        JournalWidgetReactions::onMouseEnter(gui, id, [this, name] { onMarkerEnter(name); });
        JournalWidgetReactions::onMouseLeave(gui, id, [this, name] { onMarkerLeave(name); });
    });
}

void Map::detachGuiCallbacks()
{
    callbacksAttached_ = false;
    for (int mapId = 0; mapId < Gamecore::mapCount; ++mapId)
        screen_.getBase().removeWidgetEventCallbacks(switchButtonId(mapId));
    // Removal ignores the button state, so a button that was disabled after attaching still loses
    // its callbacks.
    const auto remove = [](const auto& record, const CrcString& id) {
        record.button_->getGuiManager().removeWidgetEventCallbacks(id);
    };
    forEachButton(screen_.getLocations(), "location.button_->getId()", remove);
    forEachButton(screen_.getMarkers(), "marker.button_->getId()", remove);
}

void Map::onLocationEnter(const std::string& name)
{
    // Stored even while a marker is hovered, because onMarkerLeave() needs it to go back to the
    // place. With the pointer on "yard" and then on a marker inside it, leaving the marker shows
    // "yard" again.
    hoveredLocation_ = name;
    if (hoveredMarker_)
        return;
    screen_.showLocationDetails(name);
    getJournal().refreshResourceGroups(JournalResourceGroups::MapHover);
}

void Map::onLocationLeave()
{
    hoveredLocation_.reset();
    // A hovered marker keeps its details on show, and only the remembered place is forgotten.
    if (hoveredMarker_)
        return;
    getJournal().refreshLocationMap();
    getJournal().refreshResourceGroups(JournalResourceGroups::MapHover);
}

void Map::onMarkerEnter(const std::string& name)
{
    postEvent(JournalEvents::Callbacks::MapMarkerMouseEnter());
    // A marker without details to show is not recorded as hovered, so the place's details stay and
    // the later leave of this marker changes nothing.
    if (!screen_.showMarkerDetails(name))
        return;
    hoveredMarker_ = name;
    getJournal().refreshResourceGroups(JournalResourceGroups::MapHover);
}

void Map::onMarkerLeave(const std::string& name)
{
    // Ignores a leave that comes late: if marker B is entered before A is left, hoveredMarker_ is
    // already B and A's leave must not clear it.
    if (hoveredMarker_ != name)
        return;
    hoveredMarker_.reset();
    if (hoveredLocation_)
        screen_.showLocationDetails(*hoveredLocation_);
    else
        getJournal().refreshLocationMap();
    getJournal().refreshResourceGroups(JournalResourceGroups::MapHover);
}

void Map::onMarkerClick(const std::string& name)
{
    Gamecore::Map* map = screen_.getActiveMapChecked();
    if (!map)
        return;
    // The buttons come from this configuration, so the marker is in it.
    const Gamecore::MapMarkerConfig* marker = map->getConfig().findMarker(name);
    if (!marker)
        return;
    if (marker->type_ == Gamecore::MMT_Goal)
    {
        onGoalClick(name, map->getId());
        return;
    }
    // The marker is set before the event is posted because the event carries the result. The last
    // argument marks the story as chosen, which keeps ModeBase from replacing it with the first
    // unread one.
    const bool changed = getJournal().getStoryMode().setCurrentMarker(map->getId(), name);
    postEvent(JournalEvents::SwitchMode(JMT_Story, changed, true));
}

void Map::onGoalClick(const std::string& name, int mapId)
{
    // A goal is matched by map id and marker name together, so the same name on another map does
    // not count.
    const Gamecore::Journal::MapMarkerDef clicked(mapId, name);
    const auto& goals = model_.getCurrentChapterGoals();
    for (unsigned i = 0; i < goals.size(); ++i)
        if (goals[i] == clicked)
        {
            // The index is set first, and then the page and the list are redrawn from it. This has
            // to happen here, since the Goals constructor does not redraw them.
            model_.setCurrentGoalIndex(i);
            JournalModeGoals& goalsScreen = getJournal().getGoalsMode();
            goalsScreen.showGoalDetails(i);
            goalsScreen.refreshGoalsList();
            postEvent(JournalEvents::SwitchMode(JMT_Goals, false, false));
            return;
        }
    // Reached when the marker's goal is not in the current chapter's list; the map mode then stays
    // open.
    ORB_LOG_ERROR("%s::onGoalClick(): clicked goal (name '%s', map '%s') not found among current chapter goals!",
                  boost::core::demangle(typeid(*this).name()).c_str(), name.c_str(),
                  Gamecore::getMapNameById(Gamecore::MapId(mapId)));
}

Fini::Result Map::react(const FsmEvents::MouseEvent& event)
{
    const bool markers = offer(screen_.getMarkersGui(), event);
    // Movement reaches the locations even when a marker took it, so that hoveredLocation_ stays
    // right beneath a marker. A move over a marker inside a place is offered to markers and
    // locations but not to the base; an event of another kind that the marker takes stops there.
    const bool alwaysLocations =
        event.kind == FsmEvents::MouseEvent::Move || event.kind == FsmEvents::MouseEvent::Hover;
    const bool locations = (!markers || alwaysLocations) && offer(screen_.getLocationsGui(), event);
    const bool base = !markers && !locations && offer(&screen_.getBase(), event);
    return markers || locations || base ? Fini::Result::handled() : Fini::Result::unhandled();
}

Fini::Result Map::react(const FsmEvents::KeyboardEvent& event)
{
    // Unlike mouse movement, a key goes no further than the first GUI that takes it.
    const bool taken = offer(screen_.getMarkersGui(), event) || offer(screen_.getLocationsGui(), event) ||
                       offer(&screen_.getBase(), event);
    return taken ? Fini::Result::handled() : Fini::Result::unhandled();
}

Fini::Result Map::react(const FsmEvents::UpdateCursor& event)
{
    // Markers come first, as they lie over the rest of the screen; a place gets no cursor of its
    // own and falls through to the idle one.
    if (screen_.findMarkerButtonAt(event.x, event.y))
    {
        *event.cursor = CrcString(JournalOpen::holdingCursor);
        return Fini::Result::handled();
    }
    if (!screen_.getBase().getRootWidget().pickWidget(event.x, event.y, false))
        return Fini::Result::unhandled();
    *event.cursor = CrcString(JournalOpen::idleCursor);
    return Fini::Result::handled();
}

Fini::Result Map::react(const FsmEvents::UpdateCursorTooltip& event)
{
    // A marker's tip wins over that of the place beneath it. Where there is neither, the event's
    // tooltip and text are left untouched.
    if (const Gamecore::MapMarkerConfig* marker = screen_.findMarkerButtonAt(event.x, event.y))
        *event.tooltip = marker->tip_;
    else if (const Gamecore::MapLocationConfig* location = screen_.findLocationButtonAt(event.x, event.y))
        *event.tooltip = location->tip_;
    else
        return Fini::Result::unhandled();
    *event.text = tooltipOwner;
    return Fini::Result::handled();
}

Fini::Result Map::react(const JournalEvents::BeforeRefreshMapGui&)
{
    // Has to run while the screen still lists the old buttons, since detaching walks those
    // records. The hovered names are kept across the refresh.
    detachGuiCallbacks();
    return Fini::Result::unhandled();
}

Fini::Result Map::react(const JournalEvents::AfterRefreshMapGui&)
{
    // Walks the records anew, so buttons that were enabled or disabled by the refresh are judged
    // by their present state.
    attachGuiCallbacks();
    return Fini::Result::unhandled();
}
}
