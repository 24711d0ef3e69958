/*
 * Runs one gameplay fade and keeps mouse, cursor and keyboard events from going further meanwhile.
 * The constructor starts the overlay from the parameters GameplayFadeHidden stored, and each
 * update moves it on and posts an event once it has run its course. An opposite request turns the
 * running overlay round in place, without leaving the state. ForceRemoveFade, which a finished
 * fade-in also posts, leads back to GameplayFadeHidden.
 */
#include "game/src/fsm/fsm_gameplay_fade_visible.h"

#include "game/src/fsm/fsm_gameplay_fade_hidden.h"
#include "game/src/fsm/root_base.h"

#include "fini/state_cast.h"
#include "fini/state_registration.h"
#include "engine/internals/logger/logger.h"

namespace FsmStates
{
namespace
{
const Fini::StateRegistration<GameplayFadeVisible> gameplayFadeVisibleRegistration;
}

GameplayFadeVisible::GameplayFadeVisible()
    : overlay_("scene_gameplay_fade_in", Fini::requireAncestor<RootBase>(*this).getConfig().locations_.fadeInTime,
               Fini::requireAncestor<RootBase>(*this).getConfig().locations_.fadeOutTime)
{
    const Parameters* parameters = getFsm().getParameters<Parameters>();
    ORB_CHECK(parameters);
    // If the parameters are missing, default ones are used, so the overlay is started in either
    // case.
    const Parameters request = parameters ? *parameters : Parameters{};
    overlay_.start(request.kind == LocationStates::FadeVisible::fadeInKind, request.duration, request.texture,
                   request.material);
}

GameplayFadeVisible::~GameplayFadeVisible() = default;

void GameplayFadeVisible::declare(Fini::StateDesc& desc)
{
    Fini::addReactions<GameplayFadeVisible, FsmEvents::Render, FsmEvents::Update, FsmEvents::MouseEvent,
                       FsmEvents::UpdateCursor, FsmEvents::KeyboardEvent, GameplayEvents::FadeIn,
                       GameplayEvents::FadeOut, GameplayEvents::ForceRemoveFade>(desc);
}

Fini::Result GameplayFadeVisible::react(const FsmEvents::Render&)
{
    overlay_.render();
    return Fini::Result::unhandled();
}

Fini::Result GameplayFadeVisible::react(const FsmEvents::Update& event)
{
    if (overlay_.update(event.dt))
    {
        if (overlay_.isFadingIn())
        {
            // The finish is posted ahead of the removal, so listeners hear of it before this state
            // is left.
            postEvent(GameplayEvents::FadeInFinished());
            postEvent(GameplayEvents::ForceRemoveFade());
        }
        else
        {
            // The overlay stays opaque; whoever waits for the screen to be dark hears it every frame.
            postEvent(GameplayEvents::FadeOutFinished());
        }
    }
    return Fini::Result::unhandled();
}

Fini::Result GameplayFadeVisible::react(const FsmEvents::MouseEvent&)
{
    return Fini::Result::handled();
}

Fini::Result GameplayFadeVisible::react(const FsmEvents::UpdateCursor& event)
{
    // The cursor is reset before the event is stopped here, so no cursor set earlier stays up
    // during the fade.
    event.cursor->reset();
    return Fini::Result::handled();
}

Fini::Result GameplayFadeVisible::react(const FsmEvents::KeyboardEvent&)
{
    return Fini::Result::handled();
}

template <class Request>
Fini::Result GameplayFadeVisible::reverse(bool fadeIn, const Request& event)
{
    if (overlay_.isFadingIn() == fadeIn)
    {
        ORB_LOG_WARNING(fadeIn ? "ignoring gameplay fade-in attempt (already fading in)"
                               : "ignoring gameplay fade-out attempt (already fading out)");
        return Fini::Result::unhandled();
    }
    // The fade being cut short is reported as finished, even if it got only halfway, so that code
    // waiting for its end isn't left waiting. A request in the direction already running has
    // returned above and posts nothing.
    if (fadeIn)
        postEvent(GameplayEvents::FadeOutFinished());
    else
        postEvent(GameplayEvents::FadeInFinished());
    overlay_.reverse(fadeIn, event.duration, event.texture.value_or(LocationStates::FadeVisible::defaultTexture),
                     event.material);
    return Fini::Result::handled();
}

Fini::Result GameplayFadeVisible::react(const GameplayEvents::FadeIn& event)
{
    return reverse(true, event);
}

Fini::Result GameplayFadeVisible::react(const GameplayEvents::FadeOut& event)
{
    return reverse(false, event);
}

Fini::Result GameplayFadeVisible::react(const GameplayEvents::ForceRemoveFade&)
{
    return transit<GameplayFadeHidden>();
}
}
