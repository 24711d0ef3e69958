#include "fsm/location/screen_effect_none.h"

#include "fsm/fsm_transiter.h"
#include "fsm/location/screen_effect_switcher.h"

#include "fini/state_registration.h"

#include <memory>

namespace FsmStates::LocationStates
{
namespace
{
const Fini::StateRegistration<ScreenEffectNone> screenEffectNoneRegistration;
const bool noneRegistered = ScreenEffectSwitcher::registerEffect(
    ScreenEffectNone::effectType, std::make_shared<FsmTransiterTyped<ScreenEffectNone>>());
}

ScreenEffectNone::ScreenEffectNone() : StateImpl(false)
{
}
}
