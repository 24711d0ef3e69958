#pragma once

#include "spec/location/location.h"

#include "fini/state_impl.h"

namespace FsmStates
{
// The item selector; it comes with the inventory play.
class ItemSelector : public Fini::DefaultState<Location, ItemSelector, 6>
{
};
}
