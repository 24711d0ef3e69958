/*
 * Drives one reactive-text scene: updates advance it, rendering draws it and the request to hide
 * all bubbles hides it. Each reaction answers unhandled, so the same events remain available to
 * the other bubble states.
 */
#include "game/src/fsm/location/bubble_sample_reactive.h"

#include "game/src/spec/root.h"

#include "fini/state_registration.h"

namespace FsmStates::LocationStates::BubbleStates
{
namespace
{
const Fini::StateRegistration<SampleReactive> sampleReactiveRegistration;
}

// The text settings come from Root, which must therefore be an ancestor when this is constructed.
SampleReactive::SampleReactive() : text_(ReactiveTextScene::settingsOf(ancestor<Root>())) {}

SampleReactive::~SampleReactive() = default;

void SampleReactive::declare(Fini::StateDesc& desc)
{
    Fini::addReactions<SampleReactive, FsmEvents::Update, FsmEvents::Render, LocationBubbleEvents::ForceHideAllBubbles>(
        desc);
}

Fini::Result SampleReactive::react(const FsmEvents::Update& event)
{
    text_.update(event.dt);
    return Fini::Result::unhandled();
}

Fini::Result SampleReactive::react(const FsmEvents::Render&)
{
    text_.render();
    return Fini::Result::unhandled();
}

Fini::Result SampleReactive::react(const LocationBubbleEvents::ForceHideAllBubbles&)
{
    text_.hide();
    return Fini::Result::unhandled();
}
}
