#pragma once

#include "game/src/fsm/fsm_events.h"
#include "game/src/fsm/location/bubbles.h"
#include "game/src/fsm/location/location_events.h"
#include "game/src/spec/spec_config_records.h"

#include "fini/state_impl.h"

#include <memory>
#include <optional>

class Scene2d;
class SceneText;

namespace FsmStates
{
class Game;
class Root;
}

namespace FsmStates::LocationStates::BubbleStates
{
// One remark beside the mouse for a fixed time; a new one replaces it.
class MouseReactive : public Fini::DefaultState<Bubbles, MouseReactive, 2>
{
public:
    // Pixels kept free between the text and the screen's edges or the HUD bar.
    static constexpr float edgeMargin = 10.0f;
    // The top of the HUD bar, where the HUD's layout places its frame: a
    // remark stays above it, so that none is drawn half under the bar.
    static constexpr float hudBarTop = 700.0f;

    MouseReactive();
    ~MouseReactive() override;

    static void declare(Fini::StateDesc& desc);

    bool isTextShown() const { return hideTimer_.has_value(); }
    const SceneText& getText() const { return *text_; }

    Fini::Result react(const FsmEvents::Update& event);
    Fini::Result react(const FsmEvents::Render& event);
    Fini::Result react(const LocationBubbleEvents::ShowMouseReactiveText& event);
    Fini::Result react(const LocationBubbleEvents::ForceHideAllBubbles& event);
    Fini::Result react(const LocationBubbleEvents::IsReactiveTextVisible& event);

private:
    void hide();

    const MouseReactivesConfig& config_;
    const Root& root_;
    const Game& game_;
    std::unique_ptr<Scene2d> scene_;
    SceneText* text_;
    std::optional<float> hideTimer_;
};
}
