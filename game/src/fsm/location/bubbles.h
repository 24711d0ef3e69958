#pragma once

#include "spec/location/location.h"

#include "fini/state_impl.h"

namespace FsmStates::LocationStates
{
// The location's bubbles; they come with the explore play.
class Bubbles : public Fini::DefaultState<Location, Bubbles, 5>
{
};
}
