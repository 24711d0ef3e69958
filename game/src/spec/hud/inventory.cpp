#include "spec/hud/inventory.h"

#include "gamecore/reversible_animation.h"

#include "fini/state_registration.h"

namespace FsmStates::HudStates
{
namespace
{
const Fini::StateRegistration<Inventory> inventoryRegistration;
const Fini::StateRegistration<InventoryOpen> inventoryOpenRegistration;
const Fini::StateRegistration<InventoryClosed> inventoryClosedRegistration;
}

std::unique_ptr<Gamecore::ReversibleAnimation> Inventory::initGuiImpl()
{
    return nullptr;
}
}
