#include "spec/hud/inventory.h"

#include "fsm/hud/inventory_closed.h"
#include "gamecore/reversible_widget_texture_anim.h"

#include "fini/state_registration.h"

namespace FsmStates::HudStates
{
namespace
{
const Fini::StateRegistration<Inventory> inventoryRegistration;
}

std::unique_ptr<Gamecore::ReversibleAnimation> Inventory::createHider()
{
    return std::make_unique<Gamecore::ReversibleWidgetTextureAnim>(findWidget(backName), hiderSet,
                                                                   findWidget(openName), nullptr);
}
}
