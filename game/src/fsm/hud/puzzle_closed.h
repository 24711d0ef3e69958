#pragma once

#include "game/src/fsm/hud/hud_events.h"
#include "game/src/fsm/hud/section_closed_base.h"
#include "game/src/spec/hud/puzzle.h"

#include "fini/ex/state_impl.h"

namespace FsmStates::HudStates
{
class PuzzleOpen;

// The puzzle panel out of play; progress updates sent now are lost.
class PuzzleClosed
    : public Fini::Ex::State<Puzzle, PuzzleClosed, 0, ExclusiveSectionClosedBase<HudEvents::ShowPuzzle, PuzzleOpen>>
{
};
}
