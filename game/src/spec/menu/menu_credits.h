#pragma once

#include "game/src/fsm/fsm_events.h"
#include "game/src/spec/menu/menu_active.h"
#include "game/src/spec/menu/menu_screen_gui.h"

#include "fini/state_impl.h"

#include <memory>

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
// The scrolling credits over a layout with one button back. Opened from the
// main menu they end in it again; after a completed game they start covered
// in white and end in the post-credits scene. The layout is drawn and takes
// input only while the credits text is on screen, and nothing once the exit
// fade has begun: the input never reaches the game beneath.
class Credits : public Fini::State<Active, Credits, 0>
{
public:
    static constexpr const char* layout = "menu/credits/layout.gui";
    static constexpr const char* backButton = "button_goto_main_menu";
    static constexpr const char* gameEndFaderTexture = "common/white";

    // The exit fade has finished.
    struct EventContinue : Fini::EventTyped<EventContinue>
    {
    };

    Credits();
    ~Credits() override;

    static void declare(Fini::StateDesc& desc);

    Gui::GuiManager& getGuiManager() const { return gui_->manager(); }
    const CreditsCore& getCore() const { return *creditsCore_; }
    // The exit fade has started: no more input.
    bool isExiting() const { return exiting_; }

    Fini::Result react(const FsmEvents::Update& event);
    Fini::Result react(const FsmEvents::MouseEvent& event);
    Fini::Result react(const FsmEvents::KeyboardEvent& event);
    Fini::Result react(const FsmEvents::UpdateCursor& event);
    Fini::Result react(const Events::RenderActive& event);
    Fini::Result react(const EventContinue& event);

private:
    void startExit();
    bool takesInput() const;

    RootBase& root_;
    const bool mainMenuGame_;
    std::unique_ptr<CreditsCore> creditsCore_;
    std::unique_ptr<ScreenGui> gui_;
    bool exiting_ = false;
    bool continued_ = false;
};
}
