#pragma once

#include "fsm/location/item_selector.h"

#include "fini/state_impl.h"

namespace FsmStates
{
// No item selection is asked for.
class ItemSelectorClosed : public Fini::DefaultState<ItemSelector, ItemSelectorClosed, 0>
{
};
}
