#pragma once

#include "game/src/fsm/hud/inventory_base.h"
#include "game/src/spec/hud/hud.h"

#include "fini/ex/state_impl.h"

#include <memory>

namespace FsmStates::HudStates
{
// The product's inventory bar: its back plays the bar's hider set, and the
// row with its buttons shows only while the bar stands fully shown.
class Inventory : public Fini::Ex::DefaultState<Hud, Inventory, HudBase::InventoryRegion, InventoryBase>
{
public:
    static constexpr const char* backName = "inventory_back";
    static constexpr const char* openName = "inventory_open";
    static constexpr const char* hiderSet = "hud/common/anims/inventory_hider";

protected:
    std::unique_ptr<Gamecore::ReversibleAnimation> createHider() override;
};
}
