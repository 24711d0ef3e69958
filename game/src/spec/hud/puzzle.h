#pragma once

#include "fsm/hud/puzzle_base.h"
#include "spec/hud/hud.h"

#include "fini/ex/state_impl.h"

namespace FsmStates::HudStates
{
// The product's puzzle panel; it keeps the base's fading hider.
class Puzzle : public Fini::Ex::DefaultState<Hud, Puzzle, 5, PuzzleBase>
{
};
}
