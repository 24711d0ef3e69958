#include "fsm/location/main_explore.h"

#include "fini/state_registration.h"
#include "gamecore/location_base.h"

namespace FsmStates::LocationStates
{
namespace
{
const Fini::StateRegistration<MainExplore> mainExploreRegistration;

Gamecore::Section* mainSectionOf(const Location& location)
{
    return location.getLocation() ? location.getLocation()->getMainSection() : nullptr;
}
}

MainExplore::MainExplore() : StateImpl(mainSectionOf(ancestor<Location>()))
{
}

void MainExplore::declare(Fini::StateDesc& desc)
{
    Fini::addReactions<MainExplore, LocationEvents::RenderMainExplore, LocationEvents::GotoSection>(desc);
}

Fini::Result MainExplore::react(const LocationEvents::RenderMainExplore&)
{
    drawSection();
    return Fini::Result::handled();
}

Fini::Result MainExplore::react(const LocationEvents::GotoSection&)
{
    return Fini::Result::unhandled();
}
}
