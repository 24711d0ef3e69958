#pragma once

#include "fsm/fsm_events.h"
#include "spec/menu/menu_active.h"

#include "fini/state_impl.h"

#include <memory>

namespace Gui
{
class GuiManager;
}

namespace FsmStates::MenuStates::ActiveStates
{
// The main menu on "menu/main/layout.gui": new game, continue (shown when the
// profile holds a saved game) and quit. A layout missing any of the three is
// logged and told as damaged game files.
class Main : public Fini::State<Active, Main, 0>
{
public:
    static constexpr const char* layout = "menu/main/layout.gui";

    // Entered without them, the buttons fade in at once.
    struct Parameters
    {
        bool delayedFadeIn = false;
    };

    struct EventStartNewGame : Fini::EventTyped<EventStartNewGame>
    {
    };
    struct EventResumeGame : Fini::EventTyped<EventResumeGame>
    {
    };

    Main();
    ~Main() override;

    static void declare(Fini::StateDesc& desc);

    Gui::GuiManager& getGui() const { return *gui_; }

    Fini::Result react(const FsmEvents::Update& event);
    Fini::Result react(const FsmEvents::Render& event);
    Fini::Result react(const FsmEvents::MouseEvent& event);
    Fini::Result react(const FsmEvents::KeyboardEvent& event);
    Fini::Result react(const FsmEvents::UpdateCursor& event);
    Fini::Result react(const EventStartNewGame& event);
    Fini::Result react(const EventResumeGame& event);

private:
    void initGui();
    bool hasEveryButton() const;

    GameBase& game_;
    std::unique_ptr<Gui::GuiManager> gui_;
};
}
