#pragma once

#include "fsm/location/item_selector.h"

#include "fini/state_impl.h"

namespace FsmStates
{
// An item selection is asked for.
class ItemSelectorOpen : public Fini::State<ItemSelector, ItemSelectorOpen, 0>
{
};
}
