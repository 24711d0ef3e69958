#pragma once

#include "game/src/fsm/hud/hud_events.h"
#include "game/src/fsm/hud/section_closed_base.h"
#include "game/src/spec/hud/hints.h"

#include "fini/ex/state_impl.h"

namespace FsmStates::HudStates
{
class HintsOpen;

// The bottle put away: its button has no callbacks, its charge still grows.
class HintsClosed
    : public Fini::Ex::State<Hints, HintsClosed, 0, IndependentSectionClosedBase<HudEvents::ShowHints, HintsOpen>>
{
};
}
