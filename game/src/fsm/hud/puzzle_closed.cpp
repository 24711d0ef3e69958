#include "fsm/hud/puzzle_closed.h"

#include "spec/hud/puzzle_open.h"

#include "fini/state_registration.h"

namespace FsmStates::HudStates
{
namespace
{
const Fini::StateRegistration<PuzzleClosed> puzzleClosedRegistration;
}
}
