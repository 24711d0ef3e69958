/*
 * Declares a bubble state that pairs a ReactiveTextScene with the root state it reads the cursor
 * from. The scene takes the time, draw and hide events, and a show request gives it a text.
 */
#pragma once

#include "fsm/fsm_events.h"
#include "fsm/location/bubbles.h"
#include "fsm/location/location_events.h"
#include "fsm/location/reactive_text_scene.h"

#include "fini/state_impl.h"

namespace FsmStates
{
class RootBase;
}

namespace FsmStates::LocationStates::BubbleStates
{
// Texts scripts show beside the cursor, at the configured offset from it,
// for the configured time.
class MouseReactive : public Fini::DefaultState<Bubbles, MouseReactive, 2>
{
public:
    MouseReactive();
    ~MouseReactive() override;

    static void declare(Fini::StateDesc& desc);

    const ReactiveTextScene& getTextScene() const { return text_; }

    Fini::Result react(const FsmEvents::Update& event);
    Fini::Result react(const FsmEvents::Render& event);
    Fini::Result react(const LocationBubbleEvents::ForceHideAllBubbles& event);
    Fini::Result react(const LocationBubbleEvents::ShowMouseReactiveText& event);

private:
    // Declared before text_, whose initializer uses it: members are initialized in this order.
    const RootBase& root_;
    ReactiveTextScene text_;
};
}
