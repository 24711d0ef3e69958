/*
 * Plays the location's main section and keeps the HUD's Hob panel in step with it. Construction
 * shows the panel if a round is running, destruction hides it. Reset enters the state anew, and
 * RenderMainExplore draws the core that the base holds.
 */
#include "game/src/fsm/location/main_explore.h"

#include "game/src/fsm/fsm_location_explore_core.h"

#include "engine/internals/engine/render_system.h"
#include "fini/fsm.h"
#include "fini/reaction.h"
#include "fini/state_registration.h"
#include "game/src/gamecore/explore.h"
#include "game/src/gamecore/location_base.h"

namespace FsmStates::LocationStates
{
namespace
{
const Fini::StateRegistration<MainExplore> mainExploreRegistration;

Gamecore::Sections::Explore* mainSectionOf(const Location& location)
{
    // Without a location or a main section the base is given null.
    Gamecore::Section* section = location.getLocation() ? location.getLocation()->getMainSection() : nullptr;
    return section ? section->getExplore() : nullptr;
}
}

MainExplore::MainExplore() : StateImpl(mainSectionOf(ancestor<Location>()))
{
    if (isHobRoundActive())
    {
        postEvent(HudEvents::ResetHob());
        postEvent(HudEvents::ShowHob(false));
    }
}

MainExplore::~MainExplore()
{
    // Posted whether or not a round was active.
    postEvent(HudEvents::HideHob(false));
}

void MainExplore::declare(Fini::StateDesc& desc)
{
    Fini::addReactions<MainExplore, ExploreEvents::Reset, LocationEvents::RenderMainExplore>(desc);
}

Fini::Result MainExplore::react(const ExploreEvents::Reset&)
{
    if (isHobRoundActive())
        postEvent(HudEvents::ResetHob());
    return transit<MainExplore>();
}

Fini::Result MainExplore::react(const LocationEvents::RenderMainExplore&)
{
    // With nothing to draw, the target is still cleared.
    if (getCore() && ancestor<Location>().getCurrentSection())
        getCore()->render();
    else
        RenderSystem::instance()->clear(3, 0, 1.0f, std::nullopt);
    return Fini::Result::handled();
}
}
