/*
 * Floats script texts in the location through a single ReactiveTextScene: Update advances it,
 * Render draws it and ForceHideAllBubbles hides it, each of them answering unhandled.
 * ShowFreeReactiveText resolves the text by its id, picks place and time, and is the one event
 * answered as handled.
 */
#include "spec/location/bubble_free_reactive.h"

#include "localization/string_base.h"
#include "spec/root.h"

#include "fini/state_registration.h"

namespace FsmStates::LocationStates::BubbleStates
{
namespace
{
const Fini::StateRegistration<FreeReactive> freeReactiveRegistration;
}

FreeReactive::FreeReactive() : text_(ReactiveTextScene::settingsOf(ancestor<Root>())) {}

FreeReactive::~FreeReactive() = default;

void FreeReactive::declare(Fini::StateDesc& desc)
{
    Fini::addReactions<FreeReactive, FsmEvents::Update, FsmEvents::Render, LocationBubbleEvents::ForceHideAllBubbles,
                       LocationBubbleEvents::ShowFreeReactiveText>(desc);
}

Fini::Result FreeReactive::react(const FsmEvents::Update& event)
{
    text_.update(event.dt);
    return Fini::Result::unhandled();
}

Fini::Result FreeReactive::react(const FsmEvents::Render&)
{
    text_.render();
    return Fini::Result::unhandled();
}

Fini::Result FreeReactive::react(const LocationBubbleEvents::ForceHideAllBubbles&)
{
    text_.hide();
    return Fini::Result::unhandled();
}

Fini::Result FreeReactive::react(const LocationBubbleEvents::ShowFreeReactiveText& event)
{
    // Posted ahead of the repeat check, so a repeated request is announced as well.
    postEvent(FsmEvents::Callbacks::ReactiveTextShown());
    std::string text = StringBase::instance()->getString(event.textId);
    // A script repeating itself does not restart the text it shows.
    if (text_.isShown() && text == shownText_)
        return Fini::Result::handled();
    const Vector2 position = event.position ? Vector2(event.position->x, event.position->y) : Vector2(startX, startY);
    text_.show(text, position, event.hideDelay.value_or(text_.getSettings().showTime), event.font);
    // Hiding does not clear this, so the repeat check also asks isShown: a hidden text can be
    // shown again.
    shownText_ = std::move(text);
    return Fini::Result::handled();
}
}
