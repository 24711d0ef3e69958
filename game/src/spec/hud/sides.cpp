/*
 * Registers the side panels' section with its open and closed states, and builds the one animation
 * that moves both panels.
 */
#include "game/src/spec/hud/sides.h"

#include "game/src/gamecore/reversible_animation_pack.h"
#include "game/src/gamecore/reversible_widget_texture_anim.h"

#include "fini/state_registration.h"

namespace FsmStates::HudStates
{
namespace
{
const Fini::StateRegistration<Sides> sidesRegistration;
const Fini::StateRegistration<SidesOpen> sidesOpenRegistration;
const Fini::StateRegistration<SidesClosed> sidesClosedRegistration;
}

std::unique_ptr<Gamecore::ReversibleAnimation> Sides::initGuiImpl()
{
    auto pack = std::make_unique<Gamecore::ReversibleAnimationPack>();
    pack->add(std::make_unique<Gamecore::ReversibleWidgetTextureAnim>(findWidget(hintsBackName), hintsBackHiderSet,
                                                                      nullptr, nullptr));
    // Sharing a pack with the hints' back makes the two move side by side. This one is also handed
    // the glow widget, where the hints' back passes null.
    pack->add(std::make_unique<Gamecore::ReversibleWidgetTextureAnim>(findWidget(journalBackName), journalBackHiderSet,
                                                                      findWidget(journalBackFxName), nullptr));
    return pack;
}
}
