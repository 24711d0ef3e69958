/*
 * Picks the section a visit starts in and hands it to WaitSection. The constructor chooses the
 * section and posts an event to itself, and the reaction to that event makes the transit. A
 * GotoSection request received in this state leads to WaitSection with its own parameters instead.
 */
#include "game/src/fsm/location/initial.h"

#include "game/src/fsm/gameplay_events.h"
#include "game/src/fsm/location/wait_section.h"

#include "fini/state_registration.h"
#include "game/src/gamecore/location_base.h"
#include "game/src/gamecore/section.h"

namespace FsmStates::LocationStates
{
namespace
{
const Fini::StateRegistration<Initial> initialRegistration;
}

Initial::Initial()
{
    const Gamecore::LocationBase* location = ancestor<Location>().getLocation();
    if (!location)
        return; // the location state gives the visit up
    if (const Gamecore::Section* main = location->getMainSection())
        initialSection_ = main->getName();
    // A section named by the parameters replaces the main section and also sets the immediate
    // start; without one, the main section's name stands.
    if (const Parameters* parameters = getFsm().getParameters<Parameters>(); parameters && parameters->section)
    {
        initialSection_ = *parameters->section;
        startImmediately_ = true;
    }
    // The HUD's section states are requested ahead of the event that leaves this state.
    postEvent(GameplayEvents::InitHudSectionStates(location->getSection(initialSection_)));
    postEvent(EventGotoInitialExplore());
}

void Initial::declare(Fini::StateDesc& desc)
{
    Fini::addReactions<Initial, EventGotoInitialExplore, LocationEvents::GotoSection>(desc);
}

Fini::Result Initial::react(const EventGotoInitialExplore&)
{
    getFsm().setParameters(WaitSection::Parameters(initialSection_, false, startImmediately_));
    return transit<WaitSection>();
}

Fini::Result Initial::react(const LocationEvents::GotoSection& event)
{
    getFsm().setParameters(WaitSection::Parameters(event));
    return transit<WaitSection>();
}
}
