#pragma once

#include "fsm/fsm_events.h"
#include "fsm/location/bubbles.h"
#include "fsm/location/location_events.h"
#include "fsm/location/reactive_text_scene.h"

#include "fini/state_impl.h"

#include <string>

namespace FsmStates::LocationStates::BubbleStates
{
// Texts scripts float in the location: shown at the given place, or the
// start place, for the given or the configured time.
class FreeReactive : public Fini::DefaultState<Bubbles, FreeReactive, 1>
{
public:
    // Where a text given no place shows: a little above the screen's middle.
    static constexpr float startX = 384.0f;
    static constexpr float startY = 320.0f;

    FreeReactive();
    ~FreeReactive() override;

    static void declare(Fini::StateDesc& desc);

    const ReactiveTextScene& getTextScene() const { return text_; }

    Fini::Result react(const FsmEvents::Update& event);
    Fini::Result react(const FsmEvents::Render& event);
    Fini::Result react(const LocationBubbleEvents::ForceHideAllBubbles& event);
    Fini::Result react(const LocationBubbleEvents::ShowFreeReactiveText& event);

private:
    ReactiveTextScene text_;
    std::string shownText_;
};
}
