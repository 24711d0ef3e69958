#pragma once

#include "game/src/fsm/hud/hud_events.h"
#include "game/src/fsm/hud/section_closed_base.h"
#include "game/src/spec/hud/inventory.h"

#include "fini/ex/state_impl.h"

namespace FsmStates::HudStates
{
class InventoryOpen;

// The inventory bar out of play, as the HUD starts: no slot takes clicks.
class InventoryClosed
    : public Fini::Ex::DefaultState<Inventory, InventoryClosed, 0,
                                    ExclusiveSectionClosedBase<HudEvents::ShowInventory, InventoryOpen>>
{
};
}
