/*
 * Serves the main view: on entry it asks for the inventory unless a scripted puzzle or a
 * hidden-object round is running, and afterwards it passes section changes to the Location and
 * transits to the step shared through SectionBase.
 */
#include "game/src/fsm/location/empty.h"

#include "game/src/fsm/hud/hud_events.h"
#include "game/src/fsm/location/section_base.h"

#include "fini/state_registration.h"
#include "game/src/gamecore/explore.h"
#include "game/src/gamecore/location_base.h"
#include "game/src/gamecore/model.h"

namespace FsmStates::LocationStates
{
namespace
{
const Fini::StateRegistration<Empty> emptyRegistration;
}

Empty::Empty()
{
    const Location& location = ancestor<Location>();
    Gamecore::Section* main = location.getLocation() ? location.getLocation()->getMainSection() : nullptr;
    // A missing location, main section or explore part counts as no round, so the inventory is
    // still requested.
    const bool hobRound = main && main->getExplore() && main->getExplore()->isHobRoundActive();
    if (!location.getModel().getScriptedPuzzleCallbackObject() && !hobRound)
        postEvent(HudEvents::ShowInventory(false));
}

void Empty::declare(Fini::StateDesc& desc)
{
    Fini::addReactions<Empty, LocationEvents::GotoSection, LocationEvents::ApplyTransit>(desc);
}

Fini::Result Empty::react(const LocationEvents::GotoSection& event)
{
    // The request's own flags are not passed on: a change from the main view always transits.
    return ancestor<Location>().gotoSection(event.section, *this, false, false);
}

Fini::Result Empty::react(const LocationEvents::ApplyTransit& event)
{
    return SectionBase::applyTransit(event, *this);
}
}
