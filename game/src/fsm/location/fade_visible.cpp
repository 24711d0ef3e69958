/*
 * Runs a fade from the state machine's events. The constructor starts the overlay from the stored
 * parameters, and each Update advances it. Once the opacity reaches its target, the state posts
 * the matching finished event and then EventGotoHidden, which leads back to FadeHidden. Mouse,
 * keyboard and cursor events end here, while Render and Update are reported as unhandled. A
 * request for the opposite fade turns the running one round.
 */
#include "game/src/fsm/location/fade_visible.h"

#include "game/src/fsm/location/fade_hidden.h"

#include "fini/state_registration.h"
#include "engine/internals/logger/logger.h"

namespace FsmStates::LocationStates
{
namespace
{
const Fini::StateRegistration<FadeVisible> fadeVisibleRegistration;
}

FadeVisible::FadeVisible()
    : overlay_("scene_location_fade_in", ancestor<Location>().getLocationsConfig().fadeInTime,
               ancestor<Location>().getLocationsConfig().fadeOutTime)
{
    // Without parameters the defaults apply: a fade-out with the default texture and the
    // configured time.
    const Parameters* parameters = getFsm().getParameters<Parameters>();
    ORB_CHECK(parameters);
    const Parameters request = parameters ? *parameters : Parameters{};
    overlay_.start(request.kind == fadeInKind, request.duration, request.texture, request.material);
}

FadeVisible::~FadeVisible() = default;

void FadeVisible::declare(Fini::StateDesc& desc)
{
    Fini::addReactions<FadeVisible, FsmEvents::Render, FsmEvents::Update, FsmEvents::MouseEvent,
                       FsmEvents::KeyboardEvent, FsmEvents::UpdateCursor, GameplayEvents::QueryPuzzleSkipOrHint,
                       LocationEvents::FadeIn, LocationEvents::FadeOut, EventGotoHidden>(desc);
}

Fini::Result FadeVisible::react(const FsmEvents::Render&)
{
    overlay_.render();
    return Fini::Result::unhandled();
}

Fini::Result FadeVisible::react(const FsmEvents::Update& event)
{
    if (overlay_.update(event.dt))
    {
        // The target tells which fade has ended: 1 for a fade-out, 0 for a fade-in.
        if (getTargetOpacity() != 0.0f)
            postEvent(LocationEvents::FadeOutFinished());
        else
            postEvent(LocationEvents::FadeInFinished());
        postEvent(EventGotoHidden());
    }
    return Fini::Result::unhandled();
}

Fini::Result FadeVisible::react(const FsmEvents::MouseEvent&)
{
    return Fini::Result::handled();
}

Fini::Result FadeVisible::react(const FsmEvents::KeyboardEvent&)
{
    return Fini::Result::handled();
}

Fini::Result FadeVisible::react(const FsmEvents::UpdateCursor& event)
{
    event.cursor->reset();
    return Fini::Result::handled();
}

Fini::Result FadeVisible::react(const GameplayEvents::QueryPuzzleSkipOrHint&)
{
    // No skip or hint is offered while the screen is fading.
    return Fini::Result::handled();
}

template <class Request>
Fini::Result FadeVisible::restart(bool fadeIn, const Request& event)
{
    // Targets are compared, not the opacity reached. During a fade-out that stands at 0.3 the
    // target is 1, so a fade-in with target 0 goes ahead and a second fade-out is ignored.
    const float target = fadeIn ? 0.0f : 1.0f;
    if (getTargetOpacity() == target)
    {
        ORB_LOG_WARNING(fadeIn ? "ignoring location fade-in attempt (already fading in)"
                               : "ignoring location fade-out attempt (already fading out)");
        return Fini::Result::unhandled();
    }
    // The fade cut short is still reported as finished, so that a listener waiting for its end is
    // not left hanging. The event is therefore the opposite of the new request.
    if (fadeIn)
        postEvent(LocationEvents::FadeOutFinished());
    else
        postEvent(LocationEvents::FadeInFinished());

    overlay_.reverse(fadeIn, event.duration, event.texture.value_or(defaultTexture), event.material);
    return Fini::Result::handled();
}

Fini::Result FadeVisible::react(const LocationEvents::FadeIn& event)
{
    return restart(true, event);
}

Fini::Result FadeVisible::react(const LocationEvents::FadeOut& event)
{
    return restart(false, event);
}

Fini::Result FadeVisible::react(const EventGotoHidden&)
{
    return transit<FadeHidden>();
}
}
