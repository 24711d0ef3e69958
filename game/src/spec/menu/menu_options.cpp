/*
 * Ties the check boxes and sliders to the window, the settings of the root and the sound threads.
 * A change reaction writes the new value straight through; Update reads the check boxes back each
 * frame, while the sliders are filled once on entry. The environment slider also has a test sound,
 * whose handle is shared by the code that starts it, stops it and leaves the screen. The way to
 * the main menu differs with and without a game in progress.
 */
#include "game/src/spec/menu/menu_options.h"

#include "game/src/fsm/game_base.h"
#include "game/src/fsm/game_events.h"
#include "game/src/fsm/player_messages.h"
#include "game/src/helpers/confirmation_dialog_result_handler.h"
#include "game/src/localization/string_base.h"
#include "game/src/spec/menu/menu_loading_wait.h"
#include "game/src/spec/menu/menu_main.h"
#include "game/src/spec/root.h"

#include "engine/internals/callback/timer.h"
#include "engine/internals/engine/gui/checkbox.h"
#include "engine/internals/engine/gui/gui_callbacks.h"
#include "engine/internals/engine/gui/gui_manager.h"
#include "engine/internals/engine/gui/slider.h"
#include "engine/internals/engine/render_system.h"
#include "engine/internals/engine/render_wnd.h"
#include "fini/state_registration.h"
#include "engine/internals/logger/logger.h"
#include "engine/internals/sound/sound_system.h"
#include "engine/internals/sound/sound_thread.h"
#include "engine/internals/tinyxml_ext/crc_string.h"

#include <memory>

namespace FsmStates::MenuStates::ActiveStates
{
namespace
{
const Fini::StateRegistration<Options> optionsRegistration;

constexpr const char* msgNoWindowedMode = "ui/menu/options/msg_no_windowed_mode";
constexpr const char* msgNoAutoAdvanceText = "ui/menu/options/msg_no_auto_advance_text";
constexpr const char* confirmExitToMainMenu = "ui/confirmations/exit_to_main_menu";

constexpr float envTestFadeIn = 0.1f;
constexpr float envTestFadeOut = 0.6f;
// Leaving the screen cuts the test sound short.
constexpr float envTestFadeOutOnLeave = 0.1f;

// The window mode the player will see: a switch already asked for counts,
// so a box just clicked does not flip back for the frame before it happens.
bool isWindowed()
{
    // A pending request outranks the window itself: after a request for fullscreen the answer is
    // already false, although getFullscreenWindow() may still be null.
    const RenderSystem& renderSystem = *RenderSystem::instance();
    if (const std::optional<bool> requested = renderSystem.getRequestedFullscreen())
        return !*requested;
    return renderSystem.getFullscreenWindow() == nullptr;
}

bool isSoundDeviceUsable()
{
    return SoundSystem::exists() && SoundSystem::instance().isAvailable();
}

// Accepts null, which stands for a box the current layout does not have.
void setChecked(Gui::CheckBox* box, bool checked)
{
    if (box)
        box->setChecked(checked);
}
}

// mainMenu_ is fixed on entry and declared before gui_, whose layout depends on it. The same value
// later decides how EventGotoMain leaves, so layout and exit stay in step.
Options::Options()
    : root_(ancestor<Root>()), game_(ancestor<Game>()), mainMenu_(game_.isMainMenuGameLoaded()),
      escapeHeld_(root_.isKeyDown(escapeKey)),
      gui_(*this, "", mainMenu_ ? layoutMainMenu : layoutInGame, [this] { saveWidgetPointers(); })
{
    // The pointer may already rest on a widget when the screen opens. This comes before
    // addReactions(), while no mouse-enter reaction is attached that could start a test sound.
    gui_.hoverAt(root_.getMousePos());
    addReactions();
    // Must come before the two calls below: they work through the saved pointers and skip those
    // that are null.
    saveWidgetPointers();
    refreshCheckBoxes();
    initSliders();
    gui_.update(0.0f);
    // Building the screen is no frame of play.
    if (Timer* timer = Timer::frameTimer())
        timer->reset();
}

Options::~Options()
{
    // A handle is still set here when the screen is left with the pointer on the environment
    // slider.
    if (envTestSound_)
        root_.getSoundEnvThread().stopSound(envTestSound_, envTestFadeOutOnLeave);
    // The change handlers apply their values without saving them. Saving on destruction covers the
    // ways out of the screen in one place.
    root_.saveSettings();
}

void Options::declare(Fini::StateDesc& desc)
{
    Fini::addReactions<Options, FsmEvents::Update, Events::RenderActive, FsmEvents::UpdateCursor,
                       FsmEvents::KeyboardEvent, FsmEvents::MouseEvent, EventGotoMain>(desc);
}

void Options::addReactions()
{
    using Gui::WidgetChangedReaction;
    using Gui::WidgetClickReaction;
    using Gui::WidgetMouseEnterReaction;
    using Gui::WidgetMouseLeaveReaction;
    gui_.on<WidgetClickReaction>("button_goto_main_menu", [this] { onClickGotoMainMenu(); });
    gui_.on<WidgetClickReaction>("button_resume_game", [this] { postEvent(Events::Close(false)); });
    gui_.on<WidgetChangedReaction>("windowed", [this] { onChangeWindowed(); });
    gui_.on<WidgetChangedReaction>("keep_aspect_ratio", [this] { onChangeKeepAspectRatio(); });
    gui_.on<WidgetChangedReaction>("custom_cursor", [this] { onChangeCustomCursor(); });
    gui_.on<WidgetChangedReaction>("auto_advance_text", [this] { onChangeAutoAdvanceText(); });
    // The slider is read through the member at the time of the event, not captured, so the
    // reaction follows whatever saveWidgetPointers() found last.
    gui_.on<WidgetChangedReaction>("sfx_volume", [this] {
        if (sliderSfxVolume_)
            root_.getSoundFxThread().setVolume(sliderSfxVolume_->getValue());
    });
    gui_.on<WidgetChangedReaction>("env_volume", [this] {
        if (sliderEnvVolume_)
            root_.getSoundEnvThread().setVolume(sliderEnvVolume_->getValue());
    });
    gui_.on<WidgetChangedReaction>("music_volume", [this] {
        if (sliderMusicVolume_)
            root_.getMusicThread().setVolume(sliderMusicVolume_->getValue());
    });
    gui_.on<WidgetMouseEnterReaction>("sfx_volume", [this] { playTestSfx(); });
    gui_.on<WidgetClickReaction>("sfx_volume", [this] { playTestSfx(); });
    // Entering or moving the slider starts the test sound, leaving or clicking asks for its end. A
    // drag that slips off the slider keeps the sound, since the slider still counts as clicked;
    // the click reaction can end it afterwards.
    gui_.on<WidgetMouseEnterReaction>("env_volume", [this] { startTestEnvVolume(); });
    gui_.on<WidgetChangedReaction>("env_volume", [this] { startTestEnvVolume(); });
    gui_.on<WidgetMouseLeaveReaction>("env_volume", [this] { stopTestEnvVolume(); });
    gui_.on<WidgetClickReaction>("env_volume", [this] { stopTestEnvVolume(); });
}

// Also the callback of gui_, so the pointers can be renewed when the layout is. Any of them may be
// null, which is why the users test them first.
void Options::saveWidgetPointers()
{
    checkWindowed_ = gui_.find<Gui::CheckBox>("windowed");
    checkKeepAspectRatio_ = gui_.find<Gui::CheckBox>("keep_aspect_ratio");
    checkCustomCursor_ = gui_.find<Gui::CheckBox>("custom_cursor");
    checkAutoAdvanceText_ = gui_.find<Gui::CheckBox>("auto_advance_text");
    sliderSfxVolume_ = gui_.find<Gui::Slider>("sfx_volume");
    sliderEnvVolume_ = gui_.find<Gui::Slider>("env_volume");
    sliderMusicVolume_ = gui_.find<Gui::Slider>("music_volume");
}

// Called on each Update, so the boxes show the state really in force, including changes made
// outside this screen.
void Options::refreshCheckBoxes()
{
    const RenderWnd& window = root_.getRenderWnd();
    setChecked(checkWindowed_, isWindowed());
    setChecked(checkKeepAspectRatio_, window.isKeepAspectRatio());
    // Inverted: the box stands for the custom cursor, the window reports the system one.
    setChecked(checkCustomCursor_, !window.isSystemCursor());
    setChecked(checkAutoAdvanceText_, root_.isTextAutoAdvanceEnabled());
}

// Called only from the constructor: after that the sliders set the volumes and not the other way
// round.
void Options::initSliders()
{
    for (auto [slider, thread] : {std::pair{sliderSfxVolume_, &root_.getSoundFxThread()},
                                  std::pair{sliderEnvVolume_, &root_.getSoundEnvThread()},
                                  std::pair{sliderMusicVolume_, &root_.getMusicThread()}})
        if (slider)
            slider->setValue(thread->getVolume());
}

void Options::onClickGotoMainMenu()
{
    // In the main menu there is no game to lose, so no question is asked. In a game the yes of the
    // dialog posts the same event.
    if (mainMenu_)
    {
        postEvent(EventGotoMain());
        return;
    }
    postEvent(FsmEvents::ShowSystemDialog(
        "confirmation", StringBase::instance()->getString(CrcString(confirmExitToMainMenu)),
        std::make_shared<Helpers::ConfirmationDialogResultHandler<EventGotoMain>>(getFsm())));
}

void Options::onChangeWindowed()
{
    if (!checkWindowed_)
        return;
    if (root_.isWindowedModeAllowed())
    {
        root_.setWindowedMode(checkWindowed_->isChecked());
        return;
    }
    // The mode is refused, so the box is cleared before the player is told why.
    checkWindowed_->setChecked(false);
    postEvent(PlayerMessages::messageDialog(msgNoWindowedMode));
}

void Options::onChangeKeepAspectRatio()
{
    RenderWnd& window = root_.getRenderWnd();
    // An unchanged value returns early, so the render objects are resized only on a real change.
    if (!checkKeepAspectRatio_ || checkKeepAspectRatio_->isChecked() == window.isKeepAspectRatio())
        return;
    window.setKeepAspectRatio(checkKeepAspectRatio_->isChecked());
    window.adjustRenderObjectSize();
}

void Options::onChangeCustomCursor()
{
    RenderWnd& window = root_.getRenderWnd();
    if (!checkCustomCursor_)
        return;
    const bool systemCursor = !checkCustomCursor_->isChecked();
    if (systemCursor != window.isSystemCursor())
        window.showSystemCursor(systemCursor);
}

void Options::onChangeAutoAdvanceText()
{
    if (!checkAutoAdvanceText_)
        return;
    // Text moves on when its voice ends: without a device no voice ends.
    if (isSoundDeviceUsable())
    {
        // With a usable device the setting follows the box; otherwise the code below clears the
        // box and leaves the stored setting alone.
        root_.setTextAutoAdvanceEnabled(checkAutoAdvanceText_->isChecked());
        return;
    }
    checkAutoAdvanceText_->setChecked(false);
    postEvent(PlayerMessages::messageDialog(msgNoAutoAdvanceText));
}

void Options::playTestSfx()
{
    // At volume 0 there would be nothing to hear, so no sound is started.
    if (root_.getSoundFxThread().getVolume() > 0.0f)
        root_.playSfx(testSfx);
}

// Needs sliderEnvVolume_ to be set; both callers test it first.
bool Options::isEnvSliderUnderUse() const
{
    const Gui::Slider::State state = sliderEnvVolume_->getState();
    return state == Gui::Slider::SS_Hover || state == Gui::Slider::SS_Clicked;
}

void Options::startTestEnvVolume()
{
    ORB_CHECK(sliderEnvVolume_);
    if (!sliderEnvVolume_)
        return;
    SoundThread& thread = root_.getSoundEnvThread();
    // A drag calls this over and over. A test sound the thread still has plays on, so copies do
    // not pile up.
    if (envTestSound_ && thread.hasSound(envTestSound_))
        return;
    envTestSound_ = nullptr;
    // The slider can also change while the pointer is elsewhere; then the handle stays null and
    // nothing plays.
    if (isEnvSliderUnderUse())
        envTestSound_ = thread.playSound(testEnvSound, true, envTestFadeIn);
}

void Options::stopTestEnvVolume()
{
    ORB_CHECK(sliderEnvVolume_);
    if (!sliderEnvVolume_ || !envTestSound_ || isEnvSliderUnderUse())
        return;
    root_.getSoundEnvThread().stopSound(envTestSound_, envTestFadeOut);
    // Forgotten at once although the sound is still fading out, so a quick return to the slider
    // starts a new one.
    envTestSound_ = nullptr;
}

Fini::Result Options::react(const FsmEvents::Update& event)
{
    // Goes from true to false only: once Escape has been released, later presses reach gui_ as
    // usual.
    if (escapeHeld_ && !root_.isKeyDown(escapeKey))
        escapeHeld_ = false;
    refreshCheckBoxes();
    gui_.update(event.dt);
    return Fini::Result::unhandled();
}

Fini::Result Options::react(const Events::RenderActive&)
{
    gui_.draw();
    return Fini::Result::unhandled();
}

Fini::Result Options::react(const FsmEvents::UpdateCursor& event)
{
    askForIdleCursor(event);
    return Fini::Result::unhandled();
}

Fini::Result Options::react(const FsmEvents::KeyboardEvent& event)
{
    // The Escape that opened the pause menu must not close it again.
    if (escapeHeld_ && event.key == escapeKey)
        return Fini::Result::unhandled();
    return gui_.feed(event);
}

Fini::Result Options::react(const FsmEvents::MouseEvent& event)
{
    return gui_.feed(event);
}

Fini::Result Options::react(const EventGotoMain&)
{
    if (mainMenu_)
        return transit<Main>();
    // processEvent() delivers the event before the next line, while the game in progress is still
    // there; a posted event could arrive after the reset. LoadingWait then waits for the main
    // menu's game to load.
    getFsm().processEvent(GameEvents::PrepareForExit());
    game_.resetGame(root_.getConfig().mainMenuGameRootPath_, false);
    return transit<LoadingWait>();
}
}
