#include "spec/game.h"

#include "fini/state_registration.h"

namespace FsmStates
{
namespace
{
const Fini::StateRegistration<Game> gameRegistration;
}
}
