/*
 * Registers the open puzzle panel's state, which adds nothing of its own.
 */
#include "spec/hud/puzzle_open.h"

#include "fsm/hud/puzzle_closed.h"

#include "fini/state_registration.h"

namespace FsmStates::HudStates
{
namespace
{
const Fini::StateRegistration<PuzzleOpen> puzzleOpenRegistration;
}
}
