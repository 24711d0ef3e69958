#pragma once

#include "game/src/fsm/fsm_events.h"
#include "game/src/fsm/menu_events.h"
#include "game/src/spec/menu/menu.h"

#include "fini/state_impl.h"
#include "engine/externals/rs/group.h"

#include <memory>
#include <optional>

class Scene2d;

namespace FsmStates
{
class GameBase;
}

namespace FsmStates::MenuStates
{
// The menu while it shows: the game beneath is paused (through the menu's
// own pause flag) and its HUD hidden until it closes. Over a game in progress
// it draws a dimming back scene and keeps the input from the game.
class Active : public Fini::DefaultState<Menu, Active, 0>
{
public:
    static constexpr const char* backScenePath = "menu/ingame_back.xml";

    Active();
    ~Active() override;

    static void declare(Fini::StateDesc& desc);

    // The credits screens load into it; it lives as long as the active menu.
    const std::optional<Rs::Group>& getCreditsResGroup() const;

    Fini::Result react(const Events::Close& event);
    // Passed on over the main-menu game, swallowed over a game in progress.
    Fini::Result react(const FsmEvents::MouseEvent& event);
    Fini::Result react(const FsmEvents::KeyboardEvent& event);
    Fini::Result react(const FsmEvents::UpdateCursor& event);
    Fini::Result react(const FsmEvents::UpdateCursorTooltip& event);
    Fini::Result react(const FsmEvents::Update& event);
    Fini::Result react(const FsmEvents::Render& event);
    Fini::Result react(const Events::RenderActive& event);

private:
    Fini::Result inputResult() const;
    // The screens draw on RenderActive only.
    std::optional<unsigned> routeRender(unsigned i) const { return std::nullopt; }

    GameBase& game_;
    std::unique_ptr<Scene2d> backScene_;
    std::optional<Rs::Group> creditsResGroup_;
};
}
