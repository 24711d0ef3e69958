/*
 * Waits with no exit zone until ShowExitSection arrives, then gives way to ExitSectionOpen, whose
 * reaction to HideExitSection leads back to this state.
 */
#include "game/src/fsm/hud/exit_section_closed.h"

#include "game/src/fsm/hud/exit_section_open.h"

#include "fini/state_registration.h"

namespace FsmStates::HudStates
{
namespace
{
const Fini::StateRegistration<ExitSectionClosed> exitSectionClosedRegistration;
}

void ExitSectionClosed::declare(Fini::StateDesc& desc)
{
    Fini::addReactions<ExitSectionClosed, HudEvents::ShowExitSection>(desc);
}

Fini::Result ExitSectionClosed::react(const HudEvents::ShowExitSection&)
{
    return transit<ExitSectionOpen>();
}
}
