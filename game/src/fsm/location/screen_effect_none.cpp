/*
 * Registers the effect of type 0 with the state machine and the switcher, and shows a view through
 * its picture.
 */
#include "game/src/fsm/location/screen_effect_none.h"

#include "game/src/fsm/fsm_transiter.h"
#include "game/src/fsm/location/screen_effect_switcher.h"

#include "fini/state_registration.h"

namespace FsmStates::LocationStates
{
namespace
{
const Fini::StateRegistration<ScreenEffectNone> screenEffectNoneRegistration;
// The constant exists for its initialiser, which fills the switcher's table during static
// initialisation.
const bool screenEffectNoneRegistered = ScreenEffectSwitcher::instance().registerEffect(
    ScreenEffectNone::effectType, std::make_unique<FsmTransiterTyped<ScreenEffectNone>>());
}

ScreenEffectNone::ScreenEffectNone() : StateImpl(effectType), picture_(sceneName, material) {}

void ScreenEffectNone::update(float dt)
{
    picture_.update(dt);
}

// The view is shown unchanged, so nothing has to be prepared.
void ScreenEffectNone::renderToTexture(Texture&) {}

void ScreenEffectNone::render(Texture& view)
{
    picture_.draw(view);
}
}
