#pragma once

#include "game/src/fsm/hud/hud_events.h"
#include "game/src/spec/hud/hud.h"

#include "fini/state_impl.h"

namespace FsmStates::HudStates
{
// No exit zone: the section the player is in cannot be left by a click.
class ExitSectionClosed : public Fini::DefaultState<Hud, ExitSectionClosed, 6>
{
public:
    static void declare(Fini::StateDesc& desc);

    Fini::Result react(const HudEvents::ShowExitSection& event);
};
}
