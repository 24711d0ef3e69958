#pragma once

#include "game/src/fsm/fsm_events.h"
#include "game/src/fsm/menu_events.h"
#include "game/src/spec/menu/menu_active.h"
#include "game/src/spec/menu/menu_screen_gui.h"

#include "fini/state_impl.h"
#include "engine/internals/sound/sound_stream_handle.h"

namespace Gui
{
class CheckBox;
class GuiManager;
class Slider;
}

namespace FsmStates
{
class GameBase;
class RootBase;
}

namespace FsmStates::MenuStates::ActiveStates
{
// The options screen, and the pause menu over a game in progress: window
// mode, aspect, cursor, text auto-advance and the three volumes, each applied
// at once and saved into the profile when the screen is left.
class Options : public Fini::State<Active, Options, 0>
{
public:
    static constexpr const char* layoutMainMenu = "menu/options/layout_nogame.gui";
    static constexpr const char* layoutInGame = "menu/options/layout_ingame.gui";
    static constexpr const char* testSfx = "sound/sfx/ui/sfx_hob_item_found";
    static constexpr const char* testEnvSound = "sound/sfx/ui/env_test";
    static constexpr int escapeKey = 27;

    // Back to the main menu; in game it ends the game in progress.
    struct EventGotoMain : Fini::EventTyped<EventGotoMain>
    {
    };

    Options();
    ~Options() override;

    static void declare(Fini::StateDesc& desc);

    Gui::GuiManager& getGuiManager() const { return gui_.manager(); }
    // While the environment test sound plays.
    SoundStreamHandle getEnvTestSound() const { return envTestSound_; }
    // Escape was down when the screen opened and has not been let go since.
    bool isEscapeHeld() const { return escapeHeld_; }

    Fini::Result react(const FsmEvents::Update& event);
    Fini::Result react(const Events::RenderActive& event);
    Fini::Result react(const FsmEvents::UpdateCursor& event);
    Fini::Result react(const FsmEvents::KeyboardEvent& event);
    Fini::Result react(const FsmEvents::MouseEvent& event);
    Fini::Result react(const EventGotoMain& event);

private:
    void addReactions();
    void saveWidgetPointers();
    void refreshCheckBoxes();
    void initSliders();

    void onClickGotoMainMenu();
    void onChangeWindowed();
    void onChangeKeepAspectRatio();
    void onChangeCustomCursor();
    void onChangeAutoAdvanceText();
    void playTestSfx();
    void startTestEnvVolume();
    void stopTestEnvVolume();
    bool isEnvSliderUnderUse() const;

    RootBase& root_;
    GameBase& game_;
    const bool mainMenu_;
    bool escapeHeld_;
    Gui::CheckBox* checkWindowed_ = nullptr;
    Gui::CheckBox* checkKeepAspectRatio_ = nullptr;
    Gui::CheckBox* checkCustomCursor_ = nullptr;
    Gui::CheckBox* checkAutoAdvanceText_ = nullptr;
    Gui::Slider* sliderSfxVolume_ = nullptr;
    Gui::Slider* sliderEnvVolume_ = nullptr;
    Gui::Slider* sliderMusicVolume_ = nullptr;
    SoundStreamHandle envTestSound_;
    ScreenGui gui_;
};
}
