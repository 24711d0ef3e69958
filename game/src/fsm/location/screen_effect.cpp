/*
 * Ties a screen effect to Render for as long as it lives: the constructor registers it, the
 * destructor withdraws it, and each Update event is passed to the effect's own update.
 */
#include "game/src/fsm/location/screen_effect.h"

#include "game/src/fsm/location/render.h"

#include "fini/reaction.h"
#include "fini/state_cast.h"

namespace FsmStates::LocationStates
{
ScreenEffect::ScreenEffect(int type)
    : type_(type), config_(&Fini::requireAncestor<LocationBase>(*this).getLocationsConfig())
{
    ancestor<Render>().setScreenEffect(this);
}

ScreenEffect::~ScreenEffect()
{
    Render& render = ancestor<Render>();
    // Another effect may have registered since, and its pointer must stay.
    if (render.getScreenEffect() == this)
        render.setScreenEffect(nullptr);
}

void ScreenEffect::declare(Fini::StateDesc& desc)
{
    Fini::addReactions<ScreenEffect, FsmEvents::Update>(desc);
}

Fini::Result ScreenEffect::react(const FsmEvents::Update& event)
{
    update(event.dt);
    return Fini::Result::unhandled();
}
}
