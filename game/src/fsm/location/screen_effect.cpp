#include "fsm/location/screen_effect.h"

#include "fsm/location/render.h"

namespace FsmStates::LocationStates
{
ScreenEffect::ScreenEffect(bool processesPicture) : processesPicture_(processesPicture)
{
    ancestor<Render>().setScreenEffect(this);
}

ScreenEffect::~ScreenEffect()
{
    Render& render = ancestor<Render>();
    if (render.getScreenEffect() == this)
        render.setScreenEffect(nullptr);
}
}
