/*
 * Registers the closed state of the inventory bar through a static object constructed at start-up.
 */
#include "game/src/fsm/hud/inventory_closed.h"

#include "game/src/fsm/hud/inventory_open.h"

#include "fini/state_registration.h"

namespace FsmStates::HudStates
{
namespace
{
const Fini::StateRegistration<InventoryClosed> inventoryClosedRegistration;
}
}
