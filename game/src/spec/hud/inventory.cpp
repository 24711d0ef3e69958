/*
 * Registers the inventory bar with the state machine and builds its hider animation, handing the
 * back widget and the button row to one texture animation.
 */
#include "game/src/spec/hud/inventory.h"

#include "game/src/fsm/hud/inventory_closed.h"
#include "game/src/gamecore/reversible_widget_texture_anim.h"

#include "fini/state_registration.h"

namespace FsmStates::HudStates
{
namespace
{
const Fini::StateRegistration<Inventory> inventoryRegistration;
}

std::unique_ptr<Gamecore::ReversibleAnimation> Inventory::createHider()
{
    return std::make_unique<Gamecore::ReversibleWidgetTextureAnim>(findWidget(backName), hiderSet, findWidget(openName),
                                                                   nullptr);
}
}
