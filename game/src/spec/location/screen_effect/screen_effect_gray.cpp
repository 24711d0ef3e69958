#include "spec/location/screen_effect/screen_effect_gray.h"

#include "fsm/fsm_transiter.h"
#include "fsm/location/screen_effect_switcher.h"

#include "fini/state_registration.h"

namespace FsmStates::LocationStates
{
namespace
{
const Fini::StateRegistration<ScreenEffectGray> screenEffectGrayRegistration;
const bool screenEffectGrayRegistered = ScreenEffectSwitcher::instance().registerEffect(
    ScreenEffectGray::effectType, std::make_unique<FsmTransiterTyped<ScreenEffectGray>>());
}

ScreenEffectGray::ScreenEffectGray() : StateImpl(effectType), picture_(sceneName, material)
{
}

void ScreenEffectGray::update(float dt)
{
    picture_.update(dt);
}

void ScreenEffectGray::renderToTexture(Texture&)
{
}

void ScreenEffectGray::render(Texture& view)
{
    picture_.draw(view);
}
}
