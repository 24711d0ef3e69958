/*
 * Registers the Bubbles state with Fini during static initialisation.
 */
#include "game/src/fsm/location/bubbles.h"

#include "fini/state_registration.h"

namespace FsmStates::LocationStates
{
namespace
{
const Fini::StateRegistration<Bubbles> bubblesRegistration;
}
}
