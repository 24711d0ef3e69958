#pragma once

#include "game/src/fsm/fsm_events.h"
#include "game/src/fsm/location/location_events.h"
#include "game/src/spec/spec_config_records.h"
#include "game/src/spec/topmost_bubbles/cursor_tooltips.h"
#include "game/src/spec/topmost_bubbles/tooltip_scene.h"

#include "fini/state_impl.h"
#include "engine/internals/math/vector2.h"
#include "engine/internals/tinyxml_ext/crc_string.h"

#include <optional>
#include <string>

namespace FsmStates
{
class Game;
class Root;
}

namespace FsmStates::TopmostBubbleStates
{
// The text a clicked object or a mini-game answers with, beside the cursor:
// it follows the cursor while the cursor stays on its owner, goes when the
// owner is left after its minimum time, on a full click or after its
// auto-hide time, and stands still while the game is paused.
class CursorTooltipReactive
    : public Fini::DefaultState<CursorTooltips, CursorTooltipReactive, CursorTooltips::reactiveRegion>
{
public:
    CursorTooltipReactive();

    static void declare(Fini::StateDesc& desc);

    bool isShown() const;
    const SceneText& getText() const { return scene_.getText(); }

    Fini::Result react(const FsmEvents::Update& event);
    Fini::Result react(const FsmEvents::Render& event);
    Fini::Result react(const FsmEvents::MouseEvent& event);
    Fini::Result react(const TopmostBubbleEvents::SetCursorTooltip& event);
    Fini::Result react(const TopmostBubbleEvents::ShowReactiveTooltip& event);
    Fini::Result react(const TopmostBubbleEvents::ForceHideAllBubbles& event);
    Fini::Result react(const LocationBubbleEvents::IsReactiveTextVisible& event);

private:
    struct Pending
    {
        CrcString textId;
        std::string owner;
        float minMouseMoveHideTime = 0.0f; // seconds
        bool nonRepeatable = false;
    };

    // The owner keeps the state it had when the script asked, and the
    // journal the values it had then.
    static bool isRepeatable(const TopmostBubbleEvents::ShowReactiveTooltip& event);

    void hide();

    const Root& root_;
    const Game& game_;
    const CursorTooltipConfig& config_;
    TooltipScene scene_;
    std::optional<Pending> pending_;
    Vector2 anchor_;
    std::optional<float> hideCountdown_;
    std::optional<float> minTimeCountdown_;
    bool overOwner_ = false;
    bool pressed_ = false;
};
}
