#pragma once

#include "fsm/fsm_events.h"
#include "fsm/gameplay.h"
#include "fsm/location/reactive_text_scene.h"

#include "fini/state_impl.h"

namespace FsmStates
{
class RootBase;

// The bubbles drawn over everything else. So far the reactive tooltips of
// scripts: their text at the mouse for the given or the configured time.
class TopmostBubbles : public Fini::DefaultState<Gameplay, TopmostBubbles, 5>
{
public:
    TopmostBubbles();
    ~TopmostBubbles() override;

    static void declare(Fini::StateDesc& desc);

    const LocationStates::ReactiveTextScene& getTooltipScene() const { return tooltip_; }

    Fini::Result react(const FsmEvents::Update& event);
    Fini::Result react(const FsmEvents::Render& event);
    Fini::Result react(const TopmostBubbleEvents::ShowReactiveTooltip& event);

private:
    // The owner keeps the state it had when the script asked, and the
    // journal the values it had then.
    static bool isRepeatable(const TopmostBubbleEvents::ShowReactiveTooltip& event);

    const RootBase& root_;
    LocationStates::ReactiveTextScene tooltip_;
};
}
