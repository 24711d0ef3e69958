#pragma once

#include "game/src/fsm/fsm_events.h"
#include "game/src/fsm/location/bubbles.h"
#include "game/src/fsm/location/location_events.h"
#include "game/src/fsm/location/reactive_text_scene.h"

#include "fini/state_impl.h"

namespace FsmStates::LocationStates::BubbleStates
{
// The location layer's own bubble: a text in the reactive-text look that
// stays hidden; the product's bubbles beside it show the texts.
class SampleReactive : public Fini::DefaultState<Bubbles, SampleReactive, 0>
{
public:
    SampleReactive();
    ~SampleReactive() override;

    static void declare(Fini::StateDesc& desc);

    Fini::Result react(const FsmEvents::Update& event);
    Fini::Result react(const FsmEvents::Render& event);
    Fini::Result react(const LocationBubbleEvents::ForceHideAllBubbles& event);

private:
    ReactiveTextScene text_;
};
}
