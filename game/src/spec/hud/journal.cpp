#include "spec/hud/journal.h"

#include "fsm/location/location_events.h"
#include "gamecore/cutscene.h"
#include "spec/game.h"
#include "spec/gamecore/spec_model.h"
#include "spec/journal/gamecore/journal.h"
#include "spec/journal/gamecore/maps/map_config.h"
#include "spec/journal/gamecore/maps/map_marker_config.h"

#include "fini/fsm.h"
#include "fini/state_registration.h"
#include "logger/logger.h"

#include <string>

namespace FsmStates::HudStates
{
namespace
{
const Fini::StateRegistration<Journal> journalRegistration;

constexpr int mapCount = 4;
}

Journal::Journal() : game_(ancestor<Game>()) {}

void Journal::update(float)
{
    if (!game_.getModel().getCutscene().getName())
        postNewGoals();
}

void Journal::postNewGoals()
{
    bool textVisible = false;
    bool nonRepeatable = false;
    getFsm().processEvent(LocationBubbleEvents::IsReactiveTextVisible(&textVisible, &nonRepeatable));
    if (textVisible && nonRepeatable)
        return;
    // Asked anew each frame: loading a game replaces the model.
    Gamecore::Journal& journal = static_cast<Gamecore::SpecModel&>(game_.getModel()).getJournal();
    int mapId = 0;
    std::string goal;
    while (journal.popNewGoal(mapId, goal))
    {
        ORB_CHECK_AS(mapId >= 0 && mapId < mapCount, "id < ARRAY_SIZE(maps_)");
        if (mapId < 0 || mapId >= mapCount)
            continue;
        const Gamecore::MapMarkerConfig* marker = journal.getMap(mapId).getConfig().findMarker(goal);
        if (!marker)
        {
            ORB_LOG_ERROR("Journal: new goal '%s' is no marker of map %d", goal.c_str(), mapId);
            continue;
        }
        postEvent(LocationBubbleEvents::ShowNewGoalNotification(marker->tip_));
    }
}
}
