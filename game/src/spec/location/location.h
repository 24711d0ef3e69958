#pragma once

#include "fsm/gameplay.h"
#include "fsm/location/location_base.h"

#include "fini/ex/state_impl.h"

namespace FsmStates
{
// The product's location state, region 0 of the gameplay state.
class Location : public Fini::Ex::DefaultState<Gameplay, Location, 0, LocationBase>
{
};
}
