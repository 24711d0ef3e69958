#pragma once

#include "spec/location/location.h"

#include "fini/state_impl.h"

namespace FsmStates
{
// The cheat-word listener; it comes with the development tools.
class LocationCheats : public Fini::DefaultState<Location, LocationCheats, 9>
{
};
}
