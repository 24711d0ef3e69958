/*
 * Runs the main menu around one fade value: Update raises it on entry, and a click that leads to
 * another screen stores a transiter and turns the value back towards 0, after which EventTransit
 * makes the change. initGui() binds the widgets of the layout and works out from the loaded game
 * and the save whether start or resume is offered. Starting and resuming skip the fade-out: they
 * reset the game where that is needed and post Close.
 */
#include "game/src/spec/menu/menu_main.h"

#include "game/src/fsm/game_base.h"
#include "game/src/fsm/player_messages.h"
#include "game/src/helpers/confirmation_dialog_result_handler.h"
#include "game/src/spec/menu/menu_credits.h"
#include "game/src/spec/menu/menu_options.h"
#include "game/src/spec/menu/menu_select_profile.h"
#include "game/src/spec/spec_fsm_config.h"

#include "engine/internals/callback/timer.h"
#include "engine/internals/engine/gui/button.h"
#include "engine/internals/engine/gui/gui_manager.h"
#include "engine/internals/engine/gui/label.h"
#include "engine/internals/engine/gui/widget.h"
#include "fini/state_registration.h"
#include "game/src/localization/string_base.h"
#include "engine/internals/logger/global_config.h"
#include "engine/internals/logger/logger.h"
#include "engine/internals/physfs_ext/physfs_ext.h"
#include "engine/externals/rs/thread_groups_scope.h"
#include "engine/internals/serialize/serializer.h"
#include "engine/internals/sound/sound_system.h"
#include "engine/internals/tinyxml_ext/crc_string.h"

namespace FsmStates::MenuStates::ActiveStates
{
namespace
{
const Fini::StateRegistration<Main> mainRegistration;

constexpr const char* profilesButton = "button_profiles";
constexpr const char* profileLabel = "label_profile_name";
constexpr const char* startButton = "button_start_game";
constexpr const char* resumeButton = "button_resume_game";
constexpr const char* settingsButton = "button_settings";
constexpr const char* creditsButton = "button_credits";
constexpr const char* exitButton = "button_exit";

constexpr const char* creditsLayout = "menu/credits/layout.gui";

constexpr const char* soundUnavailable = "ui/messages/sound_unavailable";
constexpr const char* profileBadVersion = "ui/messages/profile_bad_version";
constexpr const char* restartCompletedGame = "ui/confirmations/restart_completed_game";
constexpr const char* quitQuestion = "ui/confirmations/quit";

bool hasSound()
{
    // exists() is asked first, so instance() is reached only when there is a sound system.
    return SoundSystem::exists() && SoundSystem::instance().isAvailable();
}

// A yes-or-no question whose yes posts E.
template <class E>
FsmEvents::ShowSystemDialog confirmation(Fini::Fsm& fsm, const char* textId)
{
    return FsmEvents::ShowSystemDialog("confirmation", StringBase::instance()->getString(CrcString(textId)),
                                       std::make_shared<Helpers::ConfirmationDialogResultHandler<E>>(fsm));
}
}

// gui_ is the last member declared, so everything initGui() touches is already built when gui_
// receives the callback.
Main::Main()
    : root_(ancestor<Root>()), game_(ancestor<Game>()),
      fadeDelay_(ancestor<Root>().getSpecConfig().menuButtonsStartFadeDelay_),
      fadeChanger_(Vector1(0.0f), Vector1(1.0f), ancestor<Root>().getSpecConfig().menuButtonsFadeSpeed_),
      gui_(*this, "gui_main", layout, [this] { initGui(); })
{
    // Missing parameters count as delayedFadeIn = false: the configured delay is dropped and the
    // first Update already moves the fade.
    const Parameters* parameters = getFsm().getParameters<Parameters>();
    if (!parameters || !parameters->delayedFadeIn)
        fadeDelay_ = 0.0f;

    // This screen has nothing to say about the machine's memory.
    if (root_.needShowSystemRequirementsWarning())
        root_.onShowSystemRequirementsWarning();

    // The answer comes from game_ because a member of this state would start afresh with each new
    // Main.
    if (!hasSound() && !game_.isNoSoundMessageShown())
    {
        game_.onShowNoSoundMessage();
        postEvent(PlayerMessages::messageDialog(soundUnavailable));
    }
    initGui();
}

Main::~Main() = default;

// Runs from the constructor and serves as the callback of gui_ too, so it must stand being run
// again: pointers, reactions and the button list are all dropped and rebuilt from the widgets
// found now.
void Main::initGui()
{
    Serializer& profiles = root_.getSerializer();
    profileLabel_ = nullptr;
    if (Gui::Widget* button = gui_.find<Gui::Widget>(profilesButton))
        profileLabel_ = dynamic_cast<Gui::Label*>(button->findWidget(CrcString(profileLabel), false));
    // With no current profile the label simply keeps the text of the layout.
    if (!profileLabel_)
        ORB_LOG_ERROR("Profile label not found");
    else if (const std::optional<std::uint32_t> current = profiles.getCurrentProfileIndex())
        profileLabel_->setText(PhysFsExt::utf8ToWString(profiles.getProfileName(*current).c_str()));

    Gui::Widget* start = gui_.find<Gui::Widget>(startButton);
    Gui::Widget* resume = gui_.find<Gui::Widget>(resumeButton);

    const bool inGame = !game_.isMainMenuGameLoaded();
    // The order matters: the old mismatch is cleared, isLoadGamePossible() looks at the save, and
    // only then is the mismatch read. Otherwise one left from an earlier check could be reported
    // for this save.
    profiles.clearVersionMismatch();
    const bool savedGame = game_.isLoadGamePossible();
    if (!savedGame && profiles.isVersionMismatch() && !game_.isBadVersionShown())
    {
        // Marked as shown before posting, so a second run of initGui() does not ask for the same
        // message again.
        game_.setBadVersionShown(true);
        postEvent(PlayerMessages::messageDialog(profileBadVersion));
    }
    // A game behind the menu or a usable save is enough. With neither, resume is hidden and start
    // stays; with either, start is hidden instead, except in devMode_, where it is moved and both
    // stay.
    const bool canResume = inGame || savedGame;

    // Only ever hidden here: the layout decides what shows at first.
    if (start)
    {
        if (GlobalConfig::instance().devMode_)
            start->setPosition(start->getX(), devStartButtonY);
        else if (canResume)
            start->setVisible(false);
    }
    if (resume && !canResume)
        resume->setVisible(false);

    // The manager keeps its reactions over a reload of the layout.
    for (const char* id : {profilesButton, startButton, resumeButton, settingsButton, creditsButton, exitButton})
        getGuiManager().removeWidgetEventCallbacks(CrcString(id));
    gui_.on<Gui::WidgetClickReaction>(profilesButton, [this] { onClickSelectProfile(); });
    gui_.on<Gui::WidgetClickReaction>(startButton, [this] { onClickStartGame(); });
    gui_.on<Gui::WidgetClickReaction>(resumeButton, [this] { postEvent(EventResumeGame()); });
    gui_.on<Gui::WidgetClickReaction>(settingsButton, [this] { onClickOptions(); });
    gui_.on<Gui::WidgetClickReaction>(creditsButton, [this] { onClickCredits(); });
    gui_.on<Gui::WidgetClickReaction>(exitButton, [this] { onClickExit(); });

    // These are raw pointers into the layout, so they are collected anew each time. The profiles
    // button is left out on purpose of scaling: it only follows the alpha of the root widget.
    buttons_.clear();
    for (const char* id : {startButton, resumeButton, settingsButton, creditsButton, exitButton})
        if (Gui::Button* button = gui_.find<Gui::Button>(id))
            buttons_.push_back(button);

    // Newly loaded widgets need the present fade value at once, or they would keep the alpha and
    // scale of the layout until the next Update.
    applyFade();
    gui_.update(0.0f);
}

void Main::applyFade()
{
    // One value drives both effects: at 0.5 the whole screen has alpha 0.5 and the listed buttons
    // stand at half size.
    const float value = fadeChanger_.current_.x;
    getGuiManager().getRootWidget().setAlpha(value);
    for (Gui::Button* button : buttons_)
        button->setScale(value);
}

void Main::declare(Fini::StateDesc& desc)
{
    Fini::addReactions<Main, FsmEvents::Update, Events::RenderActive, FsmEvents::UpdateCursor, FsmEvents::MouseEvent,
                       FsmEvents::KeyboardEvent, EventTransit, EventStartNewGame, EventResumeGame>(desc);
}

Fini::Result Main::react(const FsmEvents::Update& event)
{
    // The delay is tested again after the subtraction, so the frame that uses it up also starts
    // the fade, with its whole dt. With 0.02 left and a dt of 0.03 the delay becomes -0.01 and the
    // fade advances by 0.03.
    if (fadeDelay_ > 0.0f)
        fadeDelay_ -= event.dt;
    if (fadeDelay_ <= 0.0f)
        fadeChanger_.update(event.dt);
    applyFade();
    gui_.update(event.dt);
    // A finished fade-in satisfies isFinished() as well; only a stored transiter marks the fade as
    // the one that leaves.
    if (transiter_ && fadeChanger_.isFinished(0.0f))
        postEvent(EventTransit());
    return Fini::Result::unhandled();
}

Fini::Result Main::react(const Events::RenderActive&)
{
    gui_.draw();
    return Fini::Result::unhandled();
}

Fini::Result Main::react(const FsmEvents::UpdateCursor& event)
{
    askForIdleCursor(event);
    return Fini::Result::unhandled();
}

Fini::Result Main::react(const FsmEvents::MouseEvent& event)
{
    // A screen fading out for another takes no more input.
    return transiter_ ? Fini::Result::unhandled() : gui_.feed(event);
}

Fini::Result Main::react(const FsmEvents::KeyboardEvent& event)
{
    return transiter_ ? Fini::Result::unhandled() : gui_.feed(event);
}

Fini::Result Main::react(const EventTransit&)
{
    // Without a stored transiter the event is swallowed and the menu stays.
    ORB_CHECK(transiter_);
    if (!transiter_)
        return Fini::Result::handled();
    // The transit ends this state, and the transiter with it.
    const std::unique_ptr<FsmTransiter> transiter = std::move(transiter_);
    return transiter->transit(*this);
}

Fini::Result Main::react(const EventStartNewGame&)
{
    // The flag is true for a new game; onClickResumeGame() makes the same call with false to go on
    // from the save.
    game_.resetGame(root_.getConfig().gameRootPath_, true);
    postEvent(Events::Close(true));
    return Fini::Result::handled();
}

Fini::Result Main::react(const EventResumeGame&)
{
    onClickResumeGame();
    return Fini::Result::handled();
}

// Takes ownership of the transiter. From the moment it is stored, mouse and keyboard events are no
// longer fed to gui_, so a further click cannot ask for a second transition during the fade.
void Main::leaveFor(std::unique_ptr<FsmTransiter> transiter)
{
    ORB_CHECK(!transiter_);
    transiter_ = std::move(transiter);
    fadeChanger_.setTarget(Vector1(0.0f), false);
}

void Main::onClickSelectProfile()
{
    leaveFor(std::make_unique<FsmTransiterTyped<SelectProfile>>());
}

void Main::onClickOptions()
{
    leaveFor(std::make_unique<FsmTransiterTyped<Options>>());
}

void Main::onClickCredits()
{
    leaveFor(std::make_unique<FsmTransiterTyped<Credits>>());
    // The credits' pictures start loading into their group while the menu fades.
    if (const std::optional<Rs::Group>& group = ancestor<Active>().getCreditsResGroup())
    {
        // The scope ends with this block, so only the credits layout is loaded under the mask of
        // the group.
        const Rs::ThreadGroupsScope scope(group->mask_);
        Gui::GuiManager::loadLayout("", creditsLayout);
    }
    // Loading the layout may outlast a frame. Resetting the timer keeps that time out of the next
    // dt, which would make the fade jump.
    if (Timer* timer = Timer::frameTimer())
        timer->reset();
}

void Main::onClickStartGame()
{
    // Only a completed game asks first. The yes of the dialog posts the same event as the direct
    // path, so both end in one reaction.
    if (game_.isGameCompleted())
        postEvent(confirmation<EventStartNewGame>(getFsm(), restartCompletedGame));
    else
        postEvent(EventStartNewGame());
}

// The edition is checked before the release version, and the first check that fails shows its
// message and returns. Nothing is reset or closed until both have passed, so a refused save leaves
// the menu as it was.
void Main::onClickResumeGame()
{
    // Filled in by the check below and read only when that check fails, to choose between the two
    // messages.
    bool corrupted = false;
    if (!game_.isSaveCompatibleWithCurrentEdition(&corrupted))
    {
        postEvent(PlayerMessages::messageDialog(corrupted ? PlayerMessages::saveCorrupted
                                                          : PlayerMessages::saveIncompatible));
        return;
    }
    if (!game_.isSaveCompatibleWithCurrentReleaseVersion())
    {
        postEvent(PlayerMessages::messageDialog(PlayerMessages::saveIncompatible));
        return;
    }
    // Read once before resetGame(), which may change the answer, because Close() needs the same
    // value. From the main menu the save is loaded and Close(true) posted; over a game in progress
    // there is no reset and Close(false) is posted.
    const bool inMainMenu = game_.isMainMenuGameLoaded();
    if (inMainMenu)
        game_.resetGame(root_.getConfig().gameRootPath_, false);
    postEvent(Events::Close(inMainMenu));
}

void Main::onClickExit()
{
    postEvent(confirmation<FsmEvents::Quit>(getFsm(), quitQuestion));
}
}
