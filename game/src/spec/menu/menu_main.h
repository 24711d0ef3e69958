#pragma once

#include "game/src/fsm/fsm_events.h"
#include "game/src/fsm/fsm_transiter.h"
#include "game/src/spec/menu/menu_active.h"
#include "game/src/spec/menu/menu_screen_gui.h"

#include "fini/state_impl.h"
#include "engine/internals/interp/value_changer.h"

#include <memory>
#include <vector>

namespace Gui
{
class Button;
class GuiManager;
class Label;
}

namespace FsmStates::MenuStates::ActiveStates
{
// The main menu on "menu/main/layout.gui": the current profile, a new game,
// the saved one, the options, the credits and quitting. It fades in (after a
// delay when it follows the loading screen) and fades out before it leaves
// for another screen.
class Main : public Fini::State<Active, Main, 0>
{
public:
    static constexpr const char* layout = "menu/main/layout.gui";
    // With "/dev" the start button stays beside the resume button, here.
    static constexpr int devStartButtonY = 152;

    // Entered without them, the buttons fade in at once.
    struct Parameters
    {
        bool delayedFadeIn = false;
    };

    // The fade-out has finished: the pending transition runs.
    struct EventTransit : Fini::EventTyped<EventTransit>
    {
    };
    struct EventStartNewGame : Fini::EventTyped<EventStartNewGame>
    {
    };
    // The resume button's click, posted.
    struct EventResumeGame : Fini::EventTyped<EventResumeGame>
    {
    };

    Main();
    ~Main() override;

    static void declare(Fini::StateDesc& desc);

    Gui::GuiManager& getGuiManager() const { return gui_.manager(); }
    // 0 hidden, 1 fully shown.
    float getFadeValue() const { return fadeChanger_.current_.x; }
    bool isTransitPending() const { return transiter_ != nullptr; }

    Fini::Result react(const FsmEvents::Update& event);
    Fini::Result react(const Events::RenderActive& event);
    Fini::Result react(const FsmEvents::UpdateCursor& event);
    Fini::Result react(const FsmEvents::MouseEvent& event);
    Fini::Result react(const FsmEvents::KeyboardEvent& event);
    Fini::Result react(const EventTransit& event);
    Fini::Result react(const EventStartNewGame& event);
    Fini::Result react(const EventResumeGame& event);

private:
    void initGui();
    void applyFade();
    // Fades out, then takes the transition.
    void leaveFor(std::unique_ptr<FsmTransiter> transiter);

    void onClickSelectProfile();
    void onClickStartGame();
    void onClickResumeGame();
    void onClickOptions();
    void onClickCredits();
    void onClickExit();

    RootBase& root_;
    GameBase& game_;
    Gui::Label* profileLabel_ = nullptr;
    float fadeDelay_;
    ValueChanger<Vector1> fadeChanger_;
    std::unique_ptr<FsmTransiter> transiter_;
    std::vector<Gui::Button*> buttons_;
    ScreenGui gui_;
};
}
