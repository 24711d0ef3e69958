#pragma once

#include "game/src/fsm/hud/puzzle_open_base.h"
#include "game/src/spec/hud/puzzle.h"

#include "fini/ex/state_impl.h"

namespace FsmStates::HudStates
{
// The product's open puzzle panel: the base unchanged.
class PuzzleOpen : public Fini::Ex::DefaultState<Puzzle, PuzzleOpen, 0, PuzzleOpenBase>
{
};
}
