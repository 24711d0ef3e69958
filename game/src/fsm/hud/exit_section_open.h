#pragma once

#include "game/src/fsm/fsm_config.h"
#include "game/src/fsm/hud/hud_events.h"
#include "game/src/spec/hud/hud.h"

#include "fini/state_impl.h"

#include <optional>

namespace Gui
{
class Widget;
}

namespace Gamecore
{
class Model;
}

namespace FsmStates
{
class Gameplay;

namespace HudStates
{
// The exit zone of an inset or a full-screen close-up: a press and a release
// inside the configured rectangle leave the section, and the cursor there
// shows "exit" with a tooltip naming the location's main view it leads back
// to ("tooltips/exit/<main section>", when the strings have it). The HUD's
// exit sign, when its layout has one, shows the zone while it is open.
class ExitSectionOpen : public Fini::State<Hud, ExitSectionOpen, 6>
{
public:
    static constexpr const char* exitCursor = "exit";
    static constexpr const char* exitSignName = "exit_sign";
    static constexpr const char* tooltipOwner = "_exit_zone_";
    static constexpr const char* tooltipPrefix = "tooltips/exit/";

    ExitSectionOpen();
    ~ExitSectionOpen() override;

    static void declare(Fini::StateDesc& desc);

    // Edges included.
    bool isInExitZone(int x, int y) const;
    bool isLeftMouseDownInZone() const { return exitZoneLeftMouseDown_; }

    Fini::Result react(const HudEvents::HideExitSection& event);
    Fini::Result react(const HudEvents::MouseEvent& event);
    Fini::Result react(const HudEvents::UpdateCursor& event);
    Fini::Result react(const HudEvents::UpdateCursorTooltip& event);

private:
    bool isLocationFadeShowing() const;
    bool canExit() const;
    std::optional<CrcString> tooltip() const;

    Gameplay& gameplay_;
    Gamecore::Model& model_;
    const FsmConfigValues::Hud& hudSettings_;
    Gui::Widget* exitSign_;
    bool exitZoneLeftMouseDown_ = false;
};
}
}
