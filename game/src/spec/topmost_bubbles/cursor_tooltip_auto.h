#pragma once

#include "game/src/fsm/fsm_events.h"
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
class Root;
}

namespace FsmStates::TopmostBubbleStates
{
// Names what lies under the resting cursor: shown a while after the last
// move of some pixels over it, following the cursor, gone when the owner
// under the cursor changes, after its auto-hide time, or on a click.
class CursorTooltipAuto : public Fini::DefaultState<CursorTooltips, CursorTooltipAuto, CursorTooltips::autoRegion>
{
public:
    CursorTooltipAuto();

    static void declare(Fini::StateDesc& desc);

    bool isShown() const;
    const SceneText& getText() const { return scene_.getText(); }

    Fini::Result react(const FsmEvents::Update& event);
    Fini::Result react(const FsmEvents::Render& event);
    Fini::Result react(const FsmEvents::MouseEvent& event);
    Fini::Result react(const TopmostBubbleEvents::SetCursorTooltip& event);
    Fini::Result react(const TopmostBubbleEvents::ShowReactiveTooltip& event);
    Fini::Result react(const TopmostBubbleEvents::ForceHideAllBubbles& event);

private:
    struct Pending
    {
        CrcString textId;
        std::string owner;
    };

    void hide();
    void place();

    const Root& root_;
    const CursorTooltipConfig& config_;
    TooltipScene scene_;
    std::optional<Pending> pending_;
    bool suppressed_ = false;
    std::optional<float> showCountdown_;
    Vector2 lastCursor_;
    std::optional<float> hideCountdown_;
};
}
