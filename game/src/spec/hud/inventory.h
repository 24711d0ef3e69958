#pragma once

#include "fsm/hud/inventory_base.h"
#include "spec/hud/hud.h"

#include "fini/ex/state_impl.h"

namespace FsmStates::HudStates
{
// The product's inventory bar. Its own look is still to come: until then it
// keeps the base's sliding panel.
class Inventory : public Fini::Ex::DefaultState<Hud, Inventory, HudBase::InventoryRegion, InventoryBase>
{
};
}
