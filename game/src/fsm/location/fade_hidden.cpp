/*
 * Hands a fade request over to FadeVisible: the request's values go to the state machine as
 * parameters, then the state transits.
 */
#include "game/src/fsm/location/fade_hidden.h"

#include "game/src/fsm/location/fade_visible.h"

#include "fini/state_registration.h"

namespace FsmStates::LocationStates
{
namespace
{
const Fini::StateRegistration<FadeHidden> fadeHiddenRegistration;
}

void FadeHidden::declare(Fini::StateDesc& desc)
{
    Fini::addReactions<FadeHidden, LocationEvents::FadeIn, LocationEvents::FadeOut>(desc);
}

Fini::Result FadeHidden::react(const LocationEvents::FadeIn& event)
{
    // Must come before the transit, since FadeVisible's constructor reads these parameters. An
    // absent duration stays absent here and becomes the configured time in the overlay.
    getFsm().setParameters(FadeVisible::Parameters{
        FadeVisible::fadeInKind, event.duration, event.texture.value_or(FadeVisible::defaultTexture), event.material});
    return transit<FadeVisible>();
}

Fini::Result FadeHidden::react(const LocationEvents::FadeOut& event)
{
    getFsm().setParameters(FadeVisible::Parameters{
        FadeVisible::fadeOutKind, event.duration, event.texture.value_or(FadeVisible::defaultTexture), event.material});
    return transit<FadeVisible>();
}
}
