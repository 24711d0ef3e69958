#pragma once

#include "fsm/hud/section_base.h"
#include "fsm/hud/section_closed_base.h"
#include "fsm/hud/section_open_base.h"
#include "spec/hud/hud.h"

#include "fini/ex/state_impl.h"

#include <memory>

namespace FsmStates::HudStates
{
class InventoryOpen;
class InventoryClosed;

// Stands in for the inventory bar until it comes: an exclusive section without widgets,
// so that the HUD's show, hide and exclusive requests find their region.
class Inventory : public Fini::Ex::DefaultState<Hud, Inventory, HudBase::InventoryRegion, SectionBase>
{
protected:
    // No widgets, so nothing to hide.
    std::unique_ptr<Gamecore::ReversibleAnimation> initGuiImpl() override;
};

class InventoryOpen : public Fini::Ex::State<
                          Inventory, InventoryOpen, 0,
                          ExclusiveSectionOpenBase<HudEvents::HideInventory, InventoryOpen, InventoryClosed, Inventory>>
{
};

class InventoryClosed
    : public Fini::Ex::DefaultState<Inventory, InventoryClosed, 0,
                                    ExclusiveSectionClosedBase<HudEvents::ShowInventory, InventoryOpen>>
{
};
}
