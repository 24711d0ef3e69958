/*
 * Picks the state that follows a request to open the menu, putting a waiting state in between when
 * loading has to finish first. OpenMain is told by its sender whether to wait, while OpenOptions
 * asks the game itself.
 */
#include "game/src/spec/menu/menu_closed.h"

#include "game/src/spec/menu/menu_credits.h"
#include "game/src/spec/menu/menu_loading_wait.h"
#include "game/src/spec/menu/menu_main.h"
#include "game/src/spec/menu/menu_open_wait.h"
#include "game/src/spec/menu/menu_options.h"

#include "fini/state_registration.h"

namespace FsmStates::MenuStates
{
namespace
{
const Fini::StateRegistration<Closed> closedRegistration;
}

void Closed::declare(Fini::StateDesc& desc)
{
    Fini::addReactions<Closed, Events::OpenMain, Events::OpenOptions, Events::OpenCredits>(desc);
}

Fini::Result Closed::react(const Events::OpenMain& event)
{
    if (event.waitForLoading)
        return transit<ActiveStates::LoadingWait>();
    return transit<ActiveStates::Main>();
}

Fini::Result Closed::react(const Events::OpenOptions&)
{
    // The pause menu waits for the loading screen to end.
    if (ancestor<Game>().isLoading())
        return transit<OpenWait>();
    // Announced on the direct way only: a request that has to wait has already left for OpenWait
    // above.
    postEvent(FsmEvents::Callbacks::PauseMenuOpening());
    return transit<ActiveStates::Options>();
}

Fini::Result Closed::react(const Events::OpenCredits&)
{
    return transit<ActiveStates::Credits>();
}
}
