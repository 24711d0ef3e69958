#include "spec/location/location.h"

#include "fini/state_registration.h"

namespace FsmStates
{
namespace
{
const Fini::StateRegistration<Location> locationRegistration;
}
}
