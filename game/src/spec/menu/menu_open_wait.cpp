/*
 * Checks on each Update whether it can leave: an active window leads to Closed, otherwise the end
 * of loading leads to Options. Both moves go through an event the state posts to itself.
 */
#include "game/src/spec/menu/menu_open_wait.h"

#include "game/src/spec/menu/menu_closed.h"
#include "game/src/spec/menu/menu_options.h"

#include "fini/state_registration.h"

namespace FsmStates::MenuStates
{
namespace
{
const Fini::StateRegistration<OpenWait> openWaitRegistration;
}

OpenWait::OpenWait() : root_(ancestor<Root>()), game_(ancestor<Game>()) {}

void OpenWait::declare(Fini::StateDesc& desc)
{
    Fini::addReactions<OpenWait, FsmEvents::Update, EventGotoOptions, EventGotoClosed>(desc);
}

Fini::Result OpenWait::react(const FsmEvents::Update&)
{
    // Focus is tested first, so an active window wins even when loading has ended too.
    if (root_.isActive())
        postEvent(EventGotoClosed());
    else if (!game_.isLoading())
        postEvent(EventGotoOptions());
    return Fini::Result::unhandled();
}

Fini::Result OpenWait::react(const EventGotoOptions&)
{
    postEvent(FsmEvents::Callbacks::PauseMenuOpening());
    return transit<ActiveStates::Options>();
}

Fini::Result OpenWait::react(const EventGotoClosed&)
{
    return transit<Closed>();
}
}
