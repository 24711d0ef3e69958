/*
 * Registers the hidden-object list and its open and closed states with the state machine, and
 * builds the list's hider animation from its back and labels widgets.
 */
#include "game/src/spec/hud/hob.h"

#include "game/src/gamecore/reversible_widget_texture_anim.h"

#include "fini/state_registration.h"

namespace FsmStates::HudStates
{
namespace
{
const Fini::StateRegistration<Hob> hobRegistration;
const Fini::StateRegistration<HobOpen> hobOpenRegistration;
const Fini::StateRegistration<HobClosed> hobClosedRegistration;
}

std::unique_ptr<Gamecore::ReversibleAnimation> Hob::createHider()
{
    return std::make_unique<Gamecore::ReversibleWidgetTextureAnim>(findWidget(backName), hiderSet,
                                                                   findWidget(labelsName), nullptr);
}
}
