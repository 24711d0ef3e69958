#include "spec/hud/hud.h"

#include "fini/state_registration.h"

namespace FsmStates
{
namespace
{
const Fini::StateRegistration<Hud> hudRegistration;
}
}
