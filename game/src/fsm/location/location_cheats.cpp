/*
 * Registers LocationCheats with Fini through a constant at namespace scope.
 */
#include "fsm/location/location_cheats.h"

#include "fini/state_registration.h"

namespace FsmStates
{
namespace
{
const Fini::StateRegistration<LocationCheats> locationCheatsRegistration;
}
}
