#pragma once

#include "fsm/location/render.h"
#include "fsm/location/screen_effect.h"

#include "fini/ex/state_impl.h"

namespace FsmStates::LocationStates
{
// No screen effect: the location is drawn as it is.
class ScreenEffectNone : public Fini::Ex::DefaultState<Render, ScreenEffectNone, 0, ScreenEffect>
{
public:
    static constexpr int effectType = 0;

    ScreenEffectNone();
};
}
