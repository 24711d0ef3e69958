/*
 * Drives a whole running game for the location tests. The steps here skip the splashes, click the
 * main menu's buttons, post events and step frames until the states that are active show the stage
 * wanted, so progress is read from the state machine and not from a fixed count of frames. A new
 * or continued game has to reach its location before the helpers that look into the location are
 * of use. EventProbe sits beside that flow and writes the names of passing location events into
 * one list shared by the whole process.
 */
#include "game/src/fsm/location/tests/location_play.h"

#include "game/src/fsm/cutscene/cutscene_closed.h"
#include "game/src/fsm/fsm_gameplay_fade_hidden.h"
#include "game/src/fsm/fsm_location_selector_closed.h"
#include "game/src/fsm/location/empty.h"
#include "game/src/fsm/location/fade_hidden.h"
#include "game/src/fsm/location/ingame_dialog_closed.h"
#include "game/src/fsm/location/inset_no_frame.h"
#include "game/src/fsm/location/item_selector_closed.h"
#include "game/src/fsm/location/main_explore.h"
#include "game/src/fsm/location/render.h"
#include "game/src/fsm/location/transit_inactive.h"
#include "game/src/fsm/location/wait_section.h"
#include "game/src/fsm/loading.h"
#include "game/src/fsm/system_dialog_closed.h"
#include "game/src/fsm/tutorial/tutorial_closed.h"
#include "game/src/fsm/tutorial/tutorial_closed_journal.h"
#include "game/src/gamecore/location_base.h"
#include "game/src/gamecore/model.h"
#include "game/src/spec/hud/hud.h"
#include "game/src/spec/journal/journal_closed.h"
#include "game/src/spec/menu/menu_main.h"
#include "game/testing/menu_screens.h"

#include "engine/internals/engine/gui/button.h"
#include "fini/fsm.h"
#include "fini/state_registration.h"

#include <gtest/gtest.h>

#include <utility>

namespace LocationPlay
{
namespace
{
// Constructed as the program starts, so the probe is registered before a test builds its game.
const Fini::StateRegistration<EventProbe> eventProbeRegistration;
}

// Dereferences without a check: the location state must be active, so callers establish that
// first.
FsmStates::Location& location(const GameHarness& game)
{
    return *active<FsmStates::Location>(game);
}

// The new game is built before the assignment destroys one still held, so for a moment both can
// exist.
void GameSuite::startGame(GameHarness::Options options)
{
    game_ = std::make_unique<GameHarness>(std::move(options));
    enterNewGame(*game_);
}

// A missing render state counts as not settled; it is tested before isCrossfading is asked of it.
bool settled(const GameHarness& game)
{
    const auto* render = active<FsmStates::LocationStates::Render>(game);
    return active<FsmStates::LocationStates::FadeHidden>(game) && render && !render->isCrossfading() &&
           active<FsmStates::LocationStates::TransitStates::Inactive>(game);
}

void enterNewGame(GameHarness& game)
{
    // ASSERT_TRUE leaves only this function when it fails. A caller goes on with its next line
    // unless it looks for the fatal failure itself.
    ASSERT_TRUE(Harness::skipSplashes(game, 300));
    ASSERT_TRUE(stepUntil(game, [&] { return active<FsmStates::MenuStates::ActiveStates::Main>(game) != nullptr; }))
        << "the main menu shows";
    Harness::clickMenuButton(game, "button_start_game");
    ASSERT_TRUE(stepUntil(
        game, [&] { return active<FsmStates::Loading>(game) != nullptr; }, 10));
    ASSERT_TRUE(stepUntil(game, [&] {
        return active<FsmStates::LocationStates::Empty>(game) && active<FsmStates::LocationStates::FadeHidden>(game);
    })) << "the location shows its main section";
    ASSERT_TRUE(Harness::leaveOpeningCutscene(game));
}

void quit(GameHarness& game)
{
    game.pushQuit();
    // The quit is only queued above; these frames let the game take it before the request and the
    // error log are read.
    game.step(frame, 3);
    ASSERT_TRUE(game.quitRequested());
    EXPECT_EQ(errors(game), "");
}

void continueGame(GameHarness& game)
{
    ASSERT_TRUE(Harness::reachMainMenu(game));
    Harness::clickMenuButton(game, "button_resume_game");
    // Twice the usual 300 frames. The main view and the end of the fades must hold in the same
    // frame.
    ASSERT_TRUE(stepUntil(
        game, [&] { return active<FsmStates::LocationStates::MainExplore>(game) && settled(game); }, 600));
}

void goToLocation(GameHarness& game, const std::string& name)
{
    Harness::post(game, LocationEvents::GotoLocation(name, true, false));
    // Until the next frame takes the request, a location of the same name at
    // rest is still the one being left.
    Fini::Fsm& fsm = game.root().getFsm();
    // The order of the tests matters: location() dereferences the state, so the name is compared
    // last, once the main view is known to be active.
    ASSERT_TRUE(stepUntil(game, [&] {
        const auto* main = active<FsmStates::LocationStates::MainExplore>(game);
        return fsm.getPostQueue().empty() && main && main->getCore() &&
               !active<FsmStates::LocationStates::WaitSection>(game) && settled(game) &&
               location(game).getLocation()->getName() == name;
    })) << name;
}

namespace
{
template <class... States>
bool allActive(const GameHarness& game)
{
    return ((Harness::active<States>(game) != nullptr) && ...);
}
}

// Tests run from the outermost layer inwards and the first obstacle is the one named. The early
// returns also protect the later lines, as location() needs an active location.
std::string escapeBlockedBy(const GameHarness& game)
{
    namespace S = FsmStates;
    // The states that see a key before the HUD, each in the one that lets it by.
    if (!allActive<S::SystemDialogClosed, S::LocationSelectorClosed, S::GameplayFadeHidden, S::CutsceneClosed,
                   S::TutorialClosedJournal, S::JournalClosed, S::TutorialClosed>(game))
        return "a dialog, cutscene, tutorial, journal or fade over the game is open";
    if (!settled(game) || !allActive<S::LocationStates::Empty, S::LocationStates::InsetNoFrame, S::IngameDialogClosed,
                                     S::ItemSelectorClosed>(game))
        return "the location is not at rest in its main view";
    if (location(game).getModel().isInputLocked())
        return "the location's input is locked";
    if (game.root().isInputSuspended())
        return "the window's input is suspended";
    const auto* hud = Harness::active<S::Hud>(game);
    if (!hud || !hud->isShownAndEnabled())
        return "the HUD is not shown";
    const auto* pause =
        dynamic_cast<const Gui::Button*>(hud->getGui().getRootWidget().findWidget(CrcString("pause_button"), false));
    // The cast gives null for a widget that is not a Gui::Button, so that is reported like a
    // hidden or disabled button.
    if (!pause || !Harness::isShown(*pause) || !pause->isEnabled())
        return "the HUD's pause button is not shown enabled";
    return "";
}

::testing::AssertionResult stepUntilEscapeReachesHud(GameHarness& game)
{
    if (stepUntil(game, [&] { return escapeBlockedBy(game).empty(); }))
        return ::testing::AssertionSuccess();
    // Asks again after the last frame, so the message names what still blocks then.
    return ::testing::AssertionFailure() << escapeBlockedBy(game);
}

// One list for all probes and games in the process. It is not emptied here, so a test clears it
// before the events it wants to compare.
std::vector<std::string>& EventProbe::seen()
{
    static std::vector<std::string> events;
    return events;
}

void EventProbe::declare(Fini::StateDesc& desc)
{
    // Each event named here has its own react overload in the class; a new one needs both.
    Fini::addReactions<EventProbe, LocationEvents::FadeInFinished, LocationEvents::FadeOutFinished,
                       LocationEvents::ActivateSection, LocationEvents::Transit, LocationEvents::ExitCurrentSection,
                       LocationEvents::RenderToTexture, LocationEvents::RestartCrossfade,
                       HudEvents::NotifyHintUnavailable>(desc);
}

Fini::Result EventProbe::note(const char* name)
{
    seen().emplace_back(name);
    // Unhandled, so noting an event does not use it up for the other states.
    return Fini::Result::unhandled();
}
}
