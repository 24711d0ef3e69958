// The main menu over the profiles a player may have: what it offers for a
// saved game, none, one it cannot continue and a completed game, what its
// questions lead to, and the messages it shows once.
#include "game/src/fsm/game_base.h"
#include "game/src/fsm/tests/dialog_steps.h"
#include "game/src/spec/game.h"
#include "game/src/spec/location/location.h"
#include "game/src/spec/menu/menu_closed.h"
#include "game/src/spec/menu/menu_main.h"
#include "game/src/spec/menu/menu_options.h"
#include "game/src/spec/menu/tests/menu_test_support.h"
#include "game/testing/harness_steps.h"

#include "engine/internals/engine/gui/gui_manager.h"
#include "engine/internals/engine/gui/label.h"
#include "engine/internals/engine/gui/widget.h"
#include "engine/internals/logger/testing/scoped_environment.h"
#include "engine/internals/serialize/serializer.h"
#include "engine/internals/sound/sound_system.h"
#include "engine/internals/tinyxml_ext/crc_string.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace
{
using FsmStates::GameBase;
using FsmStates::MenuStates::Closed;
using FsmStates::MenuStates::ActiveStates::Main;
using Harness::active;
using Harness::frame;
using Harness::gameState;
using Harness::stepUntil;
using MenuTesting::confirmationOf;
using MenuTesting::dialogAfterFrames;
using MenuTesting::messageOf;
using MenuTesting::writeArchive;
using MenuTesting::writeSavedGame;

// Throws when the layout has no such button, so callers can use the reference without a null check
// and the failure names the missing id.
const Gui::Widget& button(const GameHarness& game, const char* id)
{
    const Gui::Widget* widget = Harness::menuButton(game, id);
    if (!widget)
        throw std::runtime_error(std::string("no ") + id);
    return *widget;
}

// Joins the ids of the visible buttons with single spaces in the fixed order of the list, so a
// whole menu can be compared as one string. A hidden button is left out, but one missing from the
// layout throws through button().
std::string shownButtons(const GameHarness& game)
{
    std::string shown;
    for (const char* id : {"button_profiles", "button_start_game", "button_resume_game", "button_settings",
                           "button_credits", "button_exit"})
        if (button(game, id).isVisible())
            shown += std::string(shown.empty() ? "" : " ") + id;
    return shown;
}

// "kind:id" as the system dialog shows it; "" for none.
std::string shown(std::string_view dialog)
{
    // The part before the first colon picks the kind, the rest is the text id:
    // "message:ui/messages/save_incompatible" becomes messageOf("ui/messages/save_incompatible").
    // Any other kind is taken as a confirmation, and text without a colon, such as "", gives "",
    // which equals what dialogAfterFrames returns when no dialog is open.
    const std::size_t colon = dialog.find(':');
    if (colon == std::string_view::npos)
        return "";
    const std::string id(dialog.substr(colon + 1));
    return (dialog.starts_with("message") ? messageOf : confirmationOf)(id.c_str());
}

// One row of the table below: what the profile holds, how the game is started, and what the menu
// must show before and after a click.
struct SavedGameCase
{
    const char* name;
    // Writes the archives of the profile into its serializer; left empty for a profile with no
    // saved game.
    std::function<void(Serializer&)> profile;
    // Extra words for the start of the game; "/dev" is the one used here, and it makes the menu
    // offer start beside resume.
    std::vector<std::string> words;
    // Without the profiles, settings, credits and exit buttons, always shown.
    std::string playButtons;
    // Text ids: the message the menu opens with, the one the click shows.
    const char* dialogOnOpening;
    // A button refusing the player, and what it says.
    const char* clicked;
    // Its kind also decides the answer given: a message is closed with ok, a confirmation is
    // declined with no.
    const char* dialogOnClick;
};

TEST(MainMenu, OffersWhatTheProfileHoldsAndRefusesSavesItCannotContinue)
{
    // Passed as the edition of the lastPlayedEdition archive, so the saved game counts as one from
    // another edition. The menu still offers resume and refuses only on the click.
    const int otherEdition = 1;
    const SavedGameCase cases[] = {
        {"no saved game", {}, {}, "button_start_game", "", nullptr, ""},
        {"a saved game", writeSavedGame, {}, "button_resume_game", "", nullptr, ""},
        {"a saved game with /dev", writeSavedGame, {"/dev"}, "button_start_game button_resume_game", "", nullptr, ""},
        {"a saved game of another version",
         [](Serializer& p) { writeArchive(p, MenuTesting::savedGameArchive, GameBase::mainArchiveVersion - 1); },
         {},
         "button_start_game",
         "message:ui/messages/profile_bad_version",
         nullptr,
         ""},
        {"a saved game of another edition",
         [&](Serializer& p) {
             writeSavedGame(p);
             writeArchive(p, GameBase::lastPlayedEditionArchive, 0, otherEdition);
         },
         {},
         "button_resume_game",
         "",
         "button_resume_game",
         "message:ui/messages/save_incompatible"},
        {"a save of a newer build",
         [](Serializer& p) {
             // The saved game itself is a whole one; the added update_1 archive alone makes the
             // difference to the plain saved game, which resumes without a refusal.
             writeSavedGame(p);
             writeArchive(p, "update_1", 0);
         },
         {},
         "button_resume_game",
         "",
         "button_resume_game",
         "message:ui/messages/save_incompatible"},
        {"a completed game",
         [](Serializer& p) { writeArchive(p, GameBase::gameCompletedArchive, 0); },
         {},
         "button_start_game",
         "",
         "button_start_game",
         "confirmation:ui/confirmations/restart_completed_game"},
    };
    // Each case gets its own folder and its own game, because the menu reads the profile at the
    // start and remembers in the run which messages it has shown.
    for (const SavedGameCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        TemporaryFolder home;
        MenuTesting::writeProfiles(home.path(), {{"Ada", c.profile}});
        GameHarness game(MenuTesting::on(home, c.words));
        ASSERT_TRUE(Harness::reachMainMenu(game));
        EXPECT_EQ(dialogAfterFrames(game), shown(c.dialogOnOpening));
        // Tests the first character, so "" means there is no dialog to answer. An open message has
        // to be closed before the buttons below can be clicked.
        if (*c.dialogOnOpening)
            DialogSteps::answerSystemDialog(game, "button_ok");
        ASSERT_TRUE(MenuTesting::waitForFadeIn(game));
        // For the plain saved game this reads "button_profiles button_resume_game button_settings
        // button_credits button_exit", in the order shownButtons uses.
        EXPECT_EQ(shownButtons(game),
                  "button_profiles " + c.playButtons + " button_settings button_credits button_exit");
        const Gui::Widget& start = button(game, "button_start_game");
        // The start button sits at 200 unless extra words are given; then it moves to
        // devStartButtonY, because start and resume are visible together and need room for both.
        EXPECT_EQ(start.getY(), c.words.empty() ? 200 : Main::devStartButtonY);
        if (!c.words.empty())
        {
            // The moved button must fit between its neighbours: its top not above the bottom of
            // the profiles button, its bottom not below the top of the resume button. Touching
            // edges are allowed.
            const Gui::Widget& profiles = button(game, "button_profiles");
            EXPECT_GE(start.getY(), profiles.getY() + profiles.getHeight()) << "no overlap";
            EXPECT_LE(start.getY() + start.getHeight(), button(game, "button_resume_game").getY()) << "no overlap";
        }
        // Without a button to click the case ends here, after checking that opening the menu
        // logged no errors.
        if (!c.clicked)
        {
            EXPECT_EQ(Harness::errors(game), "");
            continue;
        }

        Harness::clickMenuButton(game, c.clicked);
        // Kept in a variable because the answer depends on the kind of dialog, and the dialog is
        // gone once answered.
        const std::string dialog = dialogAfterFrames(game);
        EXPECT_EQ(dialog, shown(c.dialogOnClick));
        DialogSteps::answerSystemDialog(game, dialog.starts_with("message") ? "button_ok" : "button_no");
        game.step(frame, 3);
        // After the refusal the menu must be as it was: same state, same game beneath and same
        // buttons, so the player can choose again.
        EXPECT_NE(active<Main>(game), nullptr) << "the menu stays";
        EXPECT_TRUE(gameState(game).isMainMenuGameLoaded());
        EXPECT_EQ(shownButtons(game),
                  "button_profiles " + c.playButtons + " button_settings button_credits button_exit");
        EXPECT_EQ(Harness::errors(game), "");
    }
}

// A yes to the question over a completed game starts a new one.
TEST(MainMenu, ACompletedGameStartsAgainWhenThePlayerSaysYes)
{
    TemporaryFolder home;
    MenuTesting::writeProfiles(home.path(),
                               {{"Ada", [](Serializer& p) { writeArchive(p, GameBase::gameCompletedArchive, 0); }}});
    GameHarness game(MenuTesting::on(home));
    ASSERT_TRUE(MenuTesting::reachShownMainMenu(game));
    Harness::clickMenuButton(game, "button_start_game");
    ASSERT_EQ(dialogAfterFrames(game), confirmationOf("ui/confirmations/restart_completed_game"));
    DialogSteps::answerSystemDialog(game, "button_yes");
    // The menu has to close first; the new game then gets a far larger limit, since it still has
    // to load.
    EXPECT_TRUE(stepUntil(
        game, [&] { return active<Closed>(game) != nullptr; }, 5));
    // An active Location alone is not enough: the main menu's own game must be gone too, so that
    // what runs is the new game.
    EXPECT_TRUE(stepUntil(
        game, [&] { return active<FsmStates::Location>(game) && !gameState(game).isMainMenuGameLoaded(); }, 400));
}

TEST(MainMenu, QuitsOnlyWhenThePlayerConfirms)
{
    TemporaryFolder home;
    MenuTesting::writeProfiles(home.path(), {{"Ada"}});
    GameHarness game(MenuTesting::on(home));
    ASSERT_TRUE(MenuTesting::reachShownMainMenu(game));
    // Both answers are tried in one game. No comes first, as it must leave the menu running for
    // the second click; yes ends the run.
    for (const char* answer : {"button_no", "button_yes"})
    {
        SCOPED_TRACE(answer);
        Harness::clickMenuButton(game, "button_exit");
        ASSERT_EQ(dialogAfterFrames(game), confirmationOf("ui/confirmations/quit"));
        DialogSteps::answerSystemDialog(game, answer);
        game.step(frame, 3);
        // Wrapping the literal in std::string compares the characters; two plain char pointers
        // would be compared by address. The expected value is false for button_no and true for
        // button_yes.
        EXPECT_EQ(game.quitRequested(), answer == std::string("button_yes"));
    }
}

// The label inside the profiles button names the current profile, whatever
// its letters.
TEST(MainMenu, TheProfilesButtonNamesTheCurrentProfile)
{
    TemporaryFolder home;
    // The first of the two profiles is the current one, and its name has letters outside ASCII, so
    // it must survive the way from UTF-8 to the wide text of the label.
    MenuTesting::writeProfiles(home.path(), {{"Zoë Åberg"}, {"Ada"}});
    GameHarness game(MenuTesting::on(home));
    ASSERT_TRUE(MenuTesting::reachShownMainMenu(game));
    const Gui::Widget& profiles = button(game, "button_profiles");
    // The pointer cast gives null both when the label is missing and when the widget is of another
    // type, so one check covers both.
    const auto* label = dynamic_cast<const Gui::Label*>(
        const_cast<Gui::Widget&>(profiles).findWidget(CrcString("label_profile_name"), false));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getText(), L"Zoë Åberg");
}

// A saved game of another version is told once, not again when the main menu
// opens anew in the same run.
TEST(MainMenu, TheBadVersionMessageShowsOnce)
{
    TemporaryFolder home;
    MenuTesting::writeProfiles(home.path(), {{"Ada", [](Serializer& p) {
                                                  // One below the current archive version, which is
                                                  // enough for the save to count as another version.
                                                  writeArchive(p, MenuTesting::savedGameArchive,
                                                               GameBase::mainArchiveVersion - 1);
                                              }}});
    GameHarness game(MenuTesting::on(home));
    ASSERT_TRUE(Harness::reachMainMenu(game));
    // An assertion, because the silence checked at the end means something only if the message was
    // shown the first time.
    ASSERT_EQ(dialogAfterFrames(game), messageOf("ui/messages/profile_bad_version"));
    DialogSteps::answerSystemDialog(game, "button_ok");
    Harness::post(game, FsmStates::MenuStates::Events::Close(true));
    // The reopening event is posted only after Closed is active, so the wait for Main below sees a
    // new opening and not the old menu.
    ASSERT_TRUE(stepUntil(
        game, [&] { return active<Closed>(game) != nullptr; }, 5));
    Harness::post(game, FsmStates::MenuStates::Events::OpenMain(false));
    ASSERT_TRUE(stepUntil(
        game, [&] { return active<Main>(game) != nullptr; }, 5));
    EXPECT_EQ(dialogAfterFrames(game), "");
    EXPECT_TRUE(gameState(game).isBadVersionShown());
}

// Without a sound device the player is told once in the run, however often
// the main menu opens. OpenAL reads its list of backends once per process:
// the suite must be the first in its process to start the sound.
TEST(MainMenuWithoutSoundDevice, TheMissingDeviceIsToldOncePerRun)
{
    // Set before the game is created, because the sound starts with it, and restored when the test
    // ends. OpenAL Soft takes its backends from this variable, and a name it does not know leaves
    // it without any.
    const ScopedEnvironment noDevice("ALSOFT_DRIVERS", "no-such-backend");
    TemporaryFolder home;
    MenuTesting::writeProfiles(home.path(), {{"Ada"}});
    GameHarness game(MenuTesting::on(home));
    // If an earlier test already started OpenAL with a working backend, the variable comes too
    // late and no message would appear, so the test is skipped instead of failing.
    if (SoundSystem::instance().isAvailable())
        GTEST_SKIP() << "OpenAL was started earlier in this process with a working backend";
    ASSERT_TRUE(Harness::reachMainMenu(game));
    ASSERT_EQ(dialogAfterFrames(game), messageOf("ui/messages/sound_unavailable"));
    DialogSteps::answerSystemDialog(game, "button_ok");
    EXPECT_TRUE(gameState(game).isNoSoundMessageShown());
    Harness::post(game, FsmStates::MenuStates::Events::Close(true));
    ASSERT_TRUE(stepUntil(
        game, [&] { return active<Closed>(game) != nullptr; }, 5));
    Harness::post(game, FsmStates::MenuStates::Events::OpenMain(false));
    ASSERT_TRUE(stepUntil(
        game, [&] { return active<Main>(game) != nullptr; }, 5));
    EXPECT_EQ(dialogAfterFrames(game), "");
    // Reopening the menu must not even reach the code that shows the message: a second attempt
    // would leave this failed check in the log although no dialog appeared.
    EXPECT_FALSE(game.log().hasFailedCheck("!noSoundMessageShown_"));
}

// A reloaded layout gets the screen's set-up again: the new widgets show the
// fade and answer once per click.
TEST(MainMenu, AReloadedLayoutAnswersEachClickOnce)
{
    TemporaryFolder home;
    MenuTesting::writeProfiles(home.path(), {{"Ada"}});
    GameHarness game(MenuTesting::on(home));
    ASSERT_TRUE(MenuTesting::reachShownMainMenu(game));
    // The reload builds new widgets, so a reference taken earlier would no longer be valid;
    // button() looks the widget up again after this.
    active<Main>(game)->getGuiManager().reload();
    game.step(frame);
    // The fade was over before the reload, so the new button must stand at full scale at once
    // instead of at the scale a fade begins with.
    EXPECT_EQ(button(game, "button_settings").getScale(), 1.0f);
    Harness::clickMenuButton(game, "button_settings");
    EXPECT_TRUE(stepUntil(
        game, [&] { return active<FsmStates::MenuStates::ActiveStates::Options>(game) != nullptr; }, 20));
    EXPECT_EQ(Harness::errors(game), "");
}
}
