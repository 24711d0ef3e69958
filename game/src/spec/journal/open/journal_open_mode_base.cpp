/*
 * Holds what the open modes share: entering the state for a mode type, dropping the hover and
 * reacting to SwitchMode. A switch goes through the Switching state, which is given the target
 * mode as a parameter. On the way to the story mode, the first unread story is selected unless the
 * event says one was already chosen.
 */
#include "game/src/spec/journal/open/journal_open_mode_base.h"

#include "game/src/spec/journal/gamecore/journal.h"
#include "game/src/spec/journal/gamecore/maps/map_id.h"
#include "game/src/spec/journal/journal.h"
#include "game/src/spec/journal/modes/journal_mode_story.h"
#include "game/src/spec/journal/open/journal_open_goals.h"
#include "game/src/spec/journal/open/journal_open_map.h"
#include "game/src/spec/journal/open/journal_open_story.h"
#include "game/src/spec/journal/open/journal_open_switching.h"

#include "engine/internals/engine/gui/gui_manager.h"
#include "fini/fsm.h"
#include "fini/reaction.h"
#include "fini/state_cast.h"
#include "engine/internals/logger/logger.h"

#include <string>

namespace FsmStates::JournalOpenStates
{
Fini::Result enterModeState(Fini::StateBase& from, JournalModeType mode)
{
    switch (mode)
    {
    case JMT_Map:
        return from.transit<Map>();
    case JMT_Goals:
        return from.transit<Goals>();
    case JMT_Story:
        return from.transit<Story>();
    }
    // Only a value outside the three modes gets here, and then no transit takes place.
    ORB_NOENTRY();
    return Fini::Result::handled();
}

void dropHover(JournalMode& mode)
{
    // A move without coordinates puts the pointer nowhere, so that widgets under it can be left.
    mode.forEachGui(
        [](Gui::GuiManager& gui) { gui.onMouseEvent(FsmEvents::MouseEvent::Move, std::nullopt, std::nullopt, 0); });
}

ModeBase::ModeBase() : journal_(Fini::requireAncestor<Journal>(*this)) {}

void ModeBase::declare(Fini::StateDesc& desc)
{
    Fini::addReactions<ModeBase, JournalEvents::SwitchMode>(desc);
}

Fini::Result ModeBase::react(const JournalEvents::SwitchMode& event)
{
    // Asking for the mode already open ends here, with no click event and no transit.
    if (event.mode == journal_.getCurrentModeType())
        return Fini::Result::handled();
    Gamecore::Journal& model = journal_.getJournalModel();
    int mapId = 0;
    std::string marker;
    // Fills mapId and marker when it finds an unread story; otherwise the current story stays as
    // it was.
    if (event.mode == JMT_Story && !event.storyChosen && model.getFirstUnreadStory(mapId, marker))
    {
        ORB_LOG_DEBUG("%s: switching to story - autoselecting unread '%s' (map '%s')", __func__, marker.c_str(),
                      Gamecore::getMapNameById(Gamecore::MapId(mapId)));
        // The marker may have no storyline element; the story index then stays, but the marker is
        // still set below.
        if (const std::optional<unsigned> index = model.findStorylineElement(mapId, marker))
            model.setCurrentStoryIndex(*index);
        JournalModeStory& story = journal_.getStoryMode();
        story.setCurrentMarker(mapId, marker);
        story.refresh();
    }
    // Posted for a switch begun by a map marker too, not just for a bookmark.
    postEvent(JournalEvents::Callbacks::BookmarkClick());
    // Stored before the transit, so that they are in place when Switching begins.
    getFsm().setParameters(Switching::Parameters{event.mode, event.neighboursChanged});
    return transit<Switching>();
}
}
