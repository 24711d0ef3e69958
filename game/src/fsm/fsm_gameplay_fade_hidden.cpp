/*
 * Waits while no gameplay fade is up; a fade-in or fade-out event stores its settings as FSM
 * parameters and then switches to GameplayFadeVisible, whose constructor reads them, so the
 * storing has to come first.
 */
#include "game/src/fsm/fsm_gameplay_fade_hidden.h"

#include "game/src/fsm/fsm_gameplay_fade_visible.h"

#include "fini/state_registration.h"

namespace FsmStates
{
namespace
{
const Fini::StateRegistration<GameplayFadeHidden> gameplayFadeHiddenRegistration;

template <class Request>
GameplayFadeVisible::Parameters parametersOf(int kind, const Request& event)
{
    // A request without a texture gets the location fade's default; duration and material pass
    // through as given.
    return GameplayFadeVisible::Parameters{
        {kind, event.duration, event.texture.value_or(LocationStates::FadeVisible::defaultTexture), event.material}};
}
}

void GameplayFadeHidden::declare(Fini::StateDesc& desc)
{
    Fini::addReactions<GameplayFadeHidden, GameplayEvents::FadeIn, GameplayEvents::FadeOut>(desc);
}

Fini::Result GameplayFadeHidden::react(const GameplayEvents::FadeIn& event)
{
    getFsm().setParameters(parametersOf(LocationStates::FadeVisible::fadeInKind, event));
    return transit<GameplayFadeVisible>();
}

Fini::Result GameplayFadeHidden::react(const GameplayEvents::FadeOut& event)
{
    getFsm().setParameters(parametersOf(LocationStates::FadeVisible::fadeOutKind, event));
    return transit<GameplayFadeVisible>();
}
}
