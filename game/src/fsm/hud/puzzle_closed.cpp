/*
 * Registers the closed puzzle state with the state machine through a static object.
 */
#include "game/src/fsm/hud/puzzle_closed.h"

#include "game/src/spec/hud/puzzle_open.h"

#include "fini/state_registration.h"

namespace FsmStates::HudStates
{
namespace
{
const Fini::StateRegistration<PuzzleClosed> puzzleClosedRegistration;
}
}
