/*
 * Sets the HUD up for an explore section and manages entering, re-entering and leaving it. The
 * section arrives through the Fsm's parameters, and ExploreBase builds the core from it before
 * this constructor's body runs.
 */
#include "game/src/fsm/location/explore.h"

#include "game/src/fsm/fsm_location_explore_core.h"

#include "fini/fsm.h"
#include "fini/reaction.h"
#include "fini/state_registration.h"
#include "game/src/gamecore/explore.h"
#include "game/src/gamecore/model.h"
#include "engine/internals/logger/logger.h"

namespace FsmStates::LocationStates
{
namespace
{
const Fini::StateRegistration<Explore> exploreRegistration;

Gamecore::Sections::Explore* requestedSection(const Fini::Fsm& fsm)
{
    const Explore::Parameters* parameters = fsm.getParameters<Explore::Parameters>();
    ORB_CHECK(parameters && parameters->section);
    // With no parameters the base gets null and builds no core, which is why the reactions below
    // test for one.
    return parameters ? parameters->section : nullptr;
}
}

Explore::Explore() : StateImpl(requestedSection(getFsm()))
{
    // A scripted puzzle keeps the HUD as it set it.
    if (ancestor<Location>().getModel().getScriptedPuzzleCallbackObject())
        return;
    if (isHobRoundActive())
    {
        // The reset is posted before the show, so the panel starts from a cleared state.
        postEvent(HudEvents::ResetHob());
        postEvent(HudEvents::ShowHob(false));
    }
    else
        postEvent(HudEvents::ShowInventory(false));
}

Explore::~Explore()
{
    postEvent(HudEvents::ResetHob());
}

void Explore::declare(Fini::StateDesc& desc)
{
    Fini::addReactions<Explore, LocationEvents::GotoSection, ExploreEvents::Reset, LocationEvents::RenderFrontExplore>(
        desc);
}

Fini::Result Explore::react(const LocationEvents::GotoSection& event)
{
    return ancestor<Location>().gotoSection(event.section, *this, false, false);
}

Fini::Result Explore::react(const ExploreEvents::Reset&)
{
    if (!getExploreSection())
        return Fini::Result::handled();
    // The section is taken from the current core and stored before the transit; the new Explore
    // reads it in its constructor and chooses its kind of core afresh.
    getFsm().setParameters(Parameters{getExploreSection()});
    if (isHobRoundActive())
        postEvent(HudEvents::ResetHob());
    return transit<Explore>();
}

Fini::Result Explore::react(const LocationEvents::RenderFrontExplore&)
{
    if (getCore())
        getCore()->render();
    return Fini::Result::handled();
}
}
