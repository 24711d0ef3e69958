#pragma once

#include "fsm/fsm_events.h"
#include "fsm/menu_events.h"
#include "spec/menu/menu.h"

#include "fini/state_impl.h"
#include "rs/group.h"

#include <optional>

namespace FsmStates
{
class GameBase;
}

namespace FsmStates::MenuStates
{
// The menu while it shows: the game beneath is paused (through the menu's
// own pause flag) until it closes.
class Active : public Fini::DefaultState<Menu, Active, 0>
{
public:
    Active();
    ~Active() override;

    static void declare(Fini::StateDesc& desc);

    // The credits screens load into it; it lives as long as the active menu.
    const std::optional<Rs::Group>& getCreditsResGroup() const;

    Fini::Result react(const Events::Close& event);
    // Swallowed over a game in progress, passed on over the main-menu game.
    Fini::Result react(const FsmEvents::MouseEvent& event);
    Fini::Result react(const FsmEvents::KeyboardEvent& event);
    Fini::Result react(const FsmEvents::UpdateCursor& event);
    // The screens draw on RenderActive, sent at once on every render.
    Fini::Result react(const FsmEvents::Render& event);
    Fini::Result react(const Events::RenderActive& event);

private:
    Fini::Result inputResult() const;

    GameBase& game_;
    std::optional<Rs::Group> creditsResGroup_;
};
}
