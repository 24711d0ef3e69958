/*
 * Puts the journal into its shut condition on entry and picks the mode the next opening shows. A
 * mode requested while shut is written straight to the journal, so beforeOpen can still replace it
 * when there is news.
 */
#include "game/src/spec/journal/journal_closed.h"

#include "game/src/gamecore/tutorial.h"
#include "game/src/spec/journal/gamecore/journal.h"
#include "game/src/spec/journal/gamecore/maps/map_id.h"
#include "game/src/spec/journal/modes/journal_mode_story.h"

#include "fini/state_registration.h"
#include "engine/internals/logger/logger.h"

namespace FsmStates
{
namespace
{
const Fini::StateRegistration<JournalClosed> journalClosedRegistration;

// True when the tutorial is enabled, the map mode is available and at least one stage, JT_Last
// included, is unfinished. beforeOpen then leaves the mode alone.
bool tutorialLeads(const Journal& journal)
{
    const Gamecore::Journal& model = journal.getJournalModel();
    if (!model.getTutorial().isEnabled() || !journal.isMapModeAvailable())
        return false;
    for (int stage = 0; stage <= JT_Last; ++stage)
        if (!model.isTutorialFinished(JournalTutorialStage(stage)))
            return true;
    return false;
}
}

JournalClosed::JournalClosed() : journal_(ancestor<Journal>())
{
    // Cleared before the group refresh below: while the book counts as shown and is switching, the
    // groups serve the mode being switched to.
    journal_.setShown(false);
    journal_.enableCurrentModeOnly();
    journal_.refreshLocationMap();
    journal_.refreshResourceGroups(JournalResourceGroups::Current | JournalResourceGroups::Neighbour |
                                   JournalResourceGroups::MapHover);
}

void JournalClosed::declare(Fini::StateDesc& desc)
{
    Fini::addReactions<JournalClosed, JournalEvents::SwitchMode, JournalEvents::RequestUpdate,
                       JournalEvents::RequestRender>(desc);
}

Fini::Result JournalClosed::react(const JournalEvents::SwitchMode& event)
{
    journal_.setCurrentMode(event.mode);
    return Fini::Result::handled();
}

void JournalClosed::beforeOpen()
{
    if (tutorialLeads(journal_))
        return;
    Gamecore::Journal& model = journal_.getJournalModel();
    int mapId = 0;
    std::string marker;
    // The first match wins: with both goals and a story unread, the goals open and the story
    // lookup does not run.
    if (model.hasUnreadGoals())
    {
        ORB_LOG_DEBUG("%s: opening unread goals", __func__);
        journal_.setCurrentMode(JMT_Goals);
    }
    else if (model.getFirstUnreadStory(mapId, marker))
    {
        ORB_LOG_DEBUG("%s: opening unread story '%s' (map '%s')", __func__, marker.c_str(),
                      Gamecore::getMapNameById(Gamecore::MapId(mapId)));
        journal_.setCurrentMode(JMT_Story);
        // mapId and marker were filled by the lookup in the condition above, so they are
        // meaningful only in this branch.
        journal_.getStoryMode().setCurrentMarker(mapId, marker);
    }
    else if (model.hasUnreadMaps())
    {
        ORB_CHECK(journal_.isMapModeAvailable());
        ORB_LOG_DEBUG("%s: opening unread maps", __func__);
        journal_.setCurrentMode(JMT_Map);
    }
}
}
