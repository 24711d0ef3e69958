/*
 * The screen that follows is chosen on entry and kept as a transiter. LoadingFinished only posts
 * EventContinue, and the reaction to that event runs the stored transiter.
 */
#include "game/src/spec/menu/menu_loading_wait.h"

#include "game/src/fsm/hud/hud_events.h"
#include "game/src/spec/menu/menu_create_profile.h"
#include "game/src/spec/menu/menu_main.h"

#include "fini/state_registration.h"
#include "engine/internals/serialize/serializer.h"

namespace FsmStates::MenuStates::ActiveStates
{
namespace
{
const Fini::StateRegistration<LoadingWait> loadingWaitRegistration;
}

LoadingWait::LoadingWait()
{
    // Both branches use it: with no profile it goes to CreateProfile as closeTransiter_, so the
    // delayed fade-in is asked for either way.
    auto main = std::make_shared<FsmTransiterTypedWithParams<Main>>(Main::Parameters{.delayedFadeIn = true});
    if (ancestor<Root>().getSerializer().getNumProfiles() > 0)
        nextTransiter_ = main;
    else
        // Games save only into a profile: the player names one first.
        nextTransiter_ = std::make_shared<FsmTransiterTypedWithParams<CreateProfile>>(
            CreateProfile::Parameters{.cancelAllowed = false, .closeTransiter_ = main});
}

void LoadingWait::declare(Fini::StateDesc& desc)
{
    Fini::addReactions<LoadingWait, GameEvents::LoadingFinished, EventContinue>(desc);
}

Fini::Result LoadingWait::react(const GameEvents::LoadingFinished&)
{
    // The loading screen's end shows the HUD of the game behind the menu.
    postEvent(HudEvents::Hide(true));
    // The change of state is left to this second event, after the HUD has been told to hide.
    postEvent(EventContinue());
    return Fini::Result::unhandled();
}

Fini::Result LoadingWait::react(const EventContinue&)
{
    return nextTransiter_->transit(*this);
}
}
