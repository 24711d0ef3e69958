#include "spec/hud/inventory.h"

#include "gamecore/reversible_animation.h"

#include "fini/state_registration.h"

namespace FsmStates::HudStates
{
namespace
{
const Fini::StateRegistration<Inventory> sectionRegistration;
const Fini::StateRegistration<InventoryOpen> openRegistration;
const Fini::StateRegistration<InventoryClosed> closedRegistration;
}

std::unique_ptr<Gamecore::ReversibleAnimation> Inventory::initGuiImpl()
{
    return nullptr;
}
}
