#pragma once

#include "game/src/spec/location/location.h"

#include "fini/state_impl.h"

namespace FsmStates::LocationStates
{
// The texts and notices shown for a time over the location, one state in
// each of four regions: 0 the location layer's sample, 1 texts floating in
// the location, 2 texts at the mouse, 3 the new-goal notice.
class Bubbles : public Fini::DefaultState<Location, Bubbles, 5>
{
};
}
