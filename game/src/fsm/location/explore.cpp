#include "fsm/location/explore.h"

#include "fini/state_registration.h"
#include "gamecore/explore.h"
#include "logger/logger.h"

namespace FsmStates::LocationStates
{
namespace
{
const Fini::StateRegistration<Explore> exploreRegistration;

Gamecore::Section* requestedSection(const Fini::Fsm& fsm)
{
    const Explore::Parameters* parameters = fsm.getParameters<Explore::Parameters>();
    ORB_CHECK(parameters && parameters->section);
    return parameters ? parameters->section : nullptr;
}
}

Explore::Explore() : StateImpl(requestedSection(getFsm()))
{
}

void Explore::declare(Fini::StateDesc& desc)
{
    Fini::addReactions<Explore, LocationEvents::RenderFrontExplore, LocationEvents::GotoSection>(desc);
}

Fini::Result Explore::react(const LocationEvents::RenderFrontExplore&)
{
    drawSection();
    return Fini::Result::handled();
}

Fini::Result Explore::react(const LocationEvents::GotoSection& event)
{
    return ancestor<Location>().gotoSection(event.section, *this, false, false);
}
}
