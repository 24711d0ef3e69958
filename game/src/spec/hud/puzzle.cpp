#include "spec/hud/puzzle.h"

#include "fini/state_registration.h"

namespace FsmStates::HudStates
{
namespace
{
const Fini::StateRegistration<Puzzle> puzzleRegistration;
}
}
