#pragma once

#include "fsm/fsm_events.h"
#include "spec/menu/menu_active.h"

#include "fini/state_impl.h"
#include "rs/group.h"

#include <memory>
#include <optional>

namespace FsmStates
{
class CreditsCore;
}

namespace Gui
{
class GuiManager;
}

namespace FsmStates::MenuStates::ActiveStates
{
// The credits screen: rolls the credits over the background of its layout
// until every line has passed or the player leaves (Escape or a click), then
// goes to the main menu once the closing fade is over. The background shows
// while the lines do, from the first full cover to the closing one. Over a
// game in progress (the end of the game) it hides the HUD, starts covered in
// white and brings the main-menu game back behind the menu.
class Credits : public Fini::State<Active, Credits, 0>
{
public:
    static constexpr const char* layout = "menu/credits/layout.gui";
    static constexpr const char* faderTexture = "common/white";
    static constexpr int escapeKey = 0x1B;

    struct EventLeave : Fini::EventTyped<EventLeave>
    {
    };

    Credits();
    ~Credits() override;

    static void declare(Fini::StateDesc& desc);

    const CreditsCore& getCore() const { return *core_; }

    Fini::Result react(const FsmEvents::Update& event);
    Fini::Result react(const FsmEvents::Render& event);
    Fini::Result react(const FsmEvents::KeyboardEvent& event);
    Fini::Result react(const FsmEvents::MouseEvent& event);
    Fini::Result react(const FsmEvents::UpdateCursor& event);
    Fini::Result react(const EventLeave& event);

private:
    void leave();

    GameBase& game_;
    // Whether the main-menu game was behind the credits when they began.
    const bool overMainMenuGame_;
    std::unique_ptr<CreditsCore> core_;
    // The layout's pictures belong to this group alone and go with the screen.
    std::optional<Rs::Group> resGroup_;
    std::unique_ptr<Gui::GuiManager> gui_;
    bool leavePosted_ = false;
};
}
