#include "spec/hud/inventory.h"

#include "fsm/hud/inventory_closed.h"

#include "fini/state_registration.h"

namespace FsmStates::HudStates
{
namespace
{
const Fini::StateRegistration<Inventory> inventoryRegistration;
}
}
