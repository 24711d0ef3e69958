#pragma once

#include "game/src/fsm/fsm_events.h"
#include "game/src/fsm/location/item_selector.h"

#include "fini/state_impl.h"

namespace FsmStates
{
// The item selector while hidden: the I key shows it, in development mode only.
class ItemSelectorClosed : public Fini::DefaultState<ItemSelector, ItemSelectorClosed, 0>
{
public:
    static constexpr int toggleKey = 73; // I

    static void declare(Fini::StateDesc& desc);

    Fini::Result react(const FsmEvents::KeyboardEvent& event);
};
}
