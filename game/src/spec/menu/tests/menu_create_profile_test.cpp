// The screen that names a new profile, in the running sample game: what
// may be typed, the refused duplicate, the new profile made current and
// written at once, and where cancel leads.
#include "game/src/spec/menu/tests/profile_screens.h"

#include "game/src/fsm/tests/dialog_steps.h"
#include "game/src/spec/menu/menu_main.h"
#include "game/testing/harness_steps.h"

#include "engine/internals/engine/gui/button.h"
#include "engine/internals/engine/gui/edit_box.h"
#include "engine/internals/engine/gui/gui_manager.h"
#include "engine/internals/engine/gui/widget.h"
#include "engine/internals/physfs_ext/physfs_ext.h"
#include "engine/internals/serialize/serializer.h"
#include "engine/internals/sound/sound_thread.h"

#include <gtest/gtest.h>

#include <fstream>

namespace
{
using namespace ProfileScreens;
using FsmStates::MenuStates::ActiveStates::Main;
using Harness::active;
using Harness::frame;

// These text ids name the messages the screen refuses with; the tests wrap them with dialogOf and
// compare the result with what the system dialog shows.
constexpr const char* duplicateName = "ui/menu/profiles/create/error_duplicate_name";
constexpr const char* emptyName = "ui/menu/profiles/create/error_empty_name";
constexpr const char* nameNeeded = "ui/menu/profiles/create/error_name_needed";

// With this transiter cancel ends on SelectProfile as long as a profile is stored. With none
// stored cancel is refused even from here, which the last case of the first test checks.
CreateProfile::Parameters fromSelectScreen()
{
    return {true, std::make_shared<FsmTransiterTyped<SelectProfile>>()};
}

CreateProfile::Parameters onFirstStart()
{
    return {false, std::make_shared<FsmTransiterTypedWithParams<Main>>(Main::Parameters{true})};
}

class CreateProfileTest : public ::testing::Test
{
protected:
    // A fresh game over this test's own folder, so profiles stored by one test do not reach the
    // next.
    void SetUp() override { game_ = startInMainMenu(home_); }

    GameHarness& game() { return *game_; }
    // Null whenever another state is active, so it may be dereferenced only while the create
    // screen is open. The tests also compare it with null to see whether the screen stayed.
    CreateProfile* screen() { return active<CreateProfile>(game()); }
    Gui::EditBox& nameField()
    {
        // The cast to a reference throws std::bad_cast if the layout gives this id to another kind
        // of widget, so the test fails there instead of going on with a null pointer.
        return dynamic_cast<Gui::EditBox&>(widget(screen()->getGuiManager(), "edit_profile_name"));
    }

    // Types into the name field, which has the focus from the start.
    void type(const char* utf8)
    {
        // Pushed text waits for a frame to take it up, so the field is only worth reading after
        // the step that follows.
        game().pushText(utf8);
        game().step(frame);
    }

    // Declared before game_ and therefore destroyed after it: the folder must outlive the game
    // that keeps its profiles there.
    TemporaryFolder home_;
    std::unique_ptr<GameHarness> game_;
};

// Create and cancel always take the click; one that cannot act says why
// and the screen stays.
TEST_F(CreateProfileTest, ButtonsThatCannotActSayWhy)
{
    const struct
    {
        const char* what;
        // The profiles stored before the screen opens; they must be unchanged after the refusal.
        std::vector<std::string> profiles;
        bool fromSelectScreen;
        const char* typed;
        const char* button;
        const char* text;
    } cases[] = {
        {"create with nothing typed", {"Velto"}, true, "", "button_create_profile", emptyName},
        {"create with spaces only", {"Velto"}, true, "   ", "button_create_profile", emptyName},
        {"cancel on the first start", {}, false, "", "button_cancel", nameNeeded},
        {"cancel with every profile deleted", {}, true, "Olvard", "button_cancel", nameNeeded},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The first profile is made current. With an empty list there is no index to give, so
        // nullopt stands for no current profile.
        storeProfiles(game(), c.profiles, c.profiles.empty() ? std::nullopt : std::optional<std::uint32_t>(0));
        openCreateProfile(game(), c.fromSelectScreen ? fromSelectScreen() : onFirstStart());
        type(c.typed);
        click(game(), screen()->getGuiManager(), c.button);
        ASSERT_TRUE(Harness::stepUntil(
            game(), [&] { return !shownDialog(game()).empty(); }, 10));
        EXPECT_EQ(shownDialog(game()), dialogOf("message", c.text));
        DialogSteps::answerSystemDialog(game(), "button_ok");
        // The answered dialog needs frames to close before the screen can be checked and typed
        // into again.
        game().step(frame, 2);
        ASSERT_NE(screen(), nullptr);
        EXPECT_EQ(storedProfiles(game()).names, c.profiles);
        // One more letter shows two things: the field has its focus back, and the refusal kept
        // what was typed. After "Olvard" the field must read "OlvardZ", after three spaces the
        // same spaces and "Z".
        type("Z");
        EXPECT_EQ(nameField().getText(), PhysFsExt::utf8ToWString(c.typed) + L"Z") << "the field takes keys again";
        // The cases share one game, so the screen is left here and the next case opens it anew
        // instead of finding this one's text.
        game().root().getFsm().transit(*screen(), &Main::getStateDescriptor());
    }
}

TEST_F(CreateProfileTest, EnterInTheNameFieldCreatesTheProfile)
{
    storeProfiles(game(), {"Velto"}, 0);
    openCreateProfile(game(), fromSelectScreen());
    type("Olvard");
    // Press and release are both queued, as a real keyboard would send them; no button is clicked
    // in this test.
    game().pushKey(true, SDL_SCANCODE_RETURN);
    game().pushKey(false, SDL_SCANCODE_RETURN);
    ASSERT_TRUE(Harness::stepUntil(
        game(), [&] { return active<Main>(game()) != nullptr; }, 5));
    // The new profile is appended after Velto at index 0, so the current index must move to 1.
    EXPECT_EQ(storedProfiles(game()), (StoredProfiles{{"Velto", "Olvard"}, 1}));
}

// The pointer stays where the player clicked create; nothing of the main
// menu may lie there, or a second click would act on it.
TEST_F(CreateProfileTest, AfterCreateThePointerRestsOnNoButtonOfTheMainMenu)
{
    storeProfiles(game(), {"Velto"}, 0);
    openCreateProfile(game(), fromSelectScreen());
    type("Olvard");
    click(game(), screen()->getGuiManager(), "button_create_profile");
    ASSERT_TRUE(Harness::stepUntil(
        game(), [&] { return active<Main>(game()) != nullptr; }, 5));
    // Read only once the main menu is active; the pointer has not been moved since the click on
    // the create button.
    const Vector2& pointer = game().root().getMousePos();
    const Gui::Widget* under = active<Main>(game())->getGuiManager().getRootWidget().pickWidget(
        static_cast<int>(pointer.x), static_cast<int>(pointer.y), false);
    // The widget found may be a part of a button, such as a label inside it, so its parents are
    // checked up to the root. If nothing lies under the pointer the loop does not run and the test
    // passes.
    for (; under; under = under->getParent())
        EXPECT_EQ(dynamic_cast<const Gui::Button*>(under), nullptr) << under->getId().value_or(CrcString("")).text;
}

TEST_F(CreateProfileTest, ANameTakenInAnyLetterCaseIsRefusedWithTheMessageAndTheScreenStays)
{
    // The first spelling equals the stored name, the second has the case of every letter swapped.
    for (const char* typed : {"Olvard", "oLVARD"})
    {
        SCOPED_TRACE(typed);
        storeProfiles(game(), {"Velto", "Olvard"}, 0);
        openCreateProfile(game(), fromSelectScreen());
        type(typed);
        click(game(), screen()->getGuiManager(), "button_create_profile");
        ASSERT_TRUE(Harness::stepUntil(
            game(), [&] { return !shownDialog(game()).empty(); }, 10));
        EXPECT_EQ(shownDialog(game()), dialogOf("message", duplicateName));
        DialogSteps::answerSystemDialog(game(), "button_ok");
        game().step(frame, 2);
        EXPECT_NE(screen(), nullptr);
        // The whole record is compared, not just the names: a refused duplicate must not make the
        // existing Olvard at index 1 current either.
        EXPECT_EQ(storedProfiles(game()), (StoredProfiles{{"Velto", "Olvard"}, 0}));
        game().root().getFsm().transit(*screen(), &Main::getStateDescriptor());
    }
}

TEST_F(CreateProfileTest, ANewProfileIsCurrentOnDiskWithItsOwnSettingsThenTheMainMenuShows)
{
    // Velto's settings differ from the defaults a new profile starts with.
    storeProfiles(game(), {"Velto"}, 0);
    // Taken before the change below, as the value the new profile is expected to start with.
    const float defaultVolume = game().root().getMusicThread().getVolume();
    game().root().getMusicThread().setVolume(defaultVolume / 2);
    // Writes the halved volume while Velto is current, so it belongs to Velto's settings and must
    // not carry over to the new profile.
    game().root().saveSettings();
    // Set by hand to show that creating a profile clears it; otherwise the new profile would
    // inherit the mark of a message shown for another one.
    Harness::gameState(game()).setBadVersionShown(true);

    openCreateProfile(game(), onFirstStart());
    // The spaces on both sides must be gone from the stored name, which is compared as "Olvard"
    // below.
    type(" Olvard ");
    click(game(), screen()->getGuiManager(), "button_create_profile");
    ASSERT_TRUE(Harness::stepUntil(
        game(), [&] { return active<Main>(game()) != nullptr; }, 5));

    EXPECT_EQ(storedProfiles(game()), (StoredProfiles{{"Velto", "Olvard"}, 1})) << "trimmed, current and written";
    EXPECT_EQ(game().root().getMusicThread().getVolume(), defaultVolume);
    EXPECT_FALSE(Harness::gameState(game()).isBadVersionShown());
    EXPECT_EQ(shownDialog(game()), "");
    EXPECT_EQ(Harness::errors(game()), "");
}

TEST_F(CreateProfileTest, CancelFromTheSelectScreenLeadsBackToIt)
{
    storeProfiles(game(), {"Velto"}, 0);
    openCreateProfile(game(), fromSelectScreen());
    // A name is typed first, so the check at the end also shows that cancel drops it instead of
    // creating the profile.
    type("Olvard");
    click(game(), screen()->getGuiManager(), "button_cancel");
    EXPECT_TRUE(Harness::stepUntil(
        game(), [&] { return active<SelectProfile>(game()) != nullptr; }, 5));
    EXPECT_EQ(storedProfiles(game()).names, std::vector<std::string>{"Velto"});
}

// A profiles file that no backup could mend: nothing at start, the message
// on the next create screen, once.
TEST(CreateProfileStore, ADamagedProfilesFileWithoutAWholeBackupIsToldOnTheNextCreateScreen)
{
    TemporaryFolder home;
    std::filesystem::path file;
    {
        // This first run only serves to learn where the profiles file lies. The inner scope ends
        // the game before the file is replaced, so it cannot write over the damaged one on its way
        // out.
        const std::unique_ptr<GameHarness> game = startInMainMenu(home);
        file = game->root().getSerializer().getFilePath();
    }
    // Removing the whole folder also takes away whatever the first run left beside the file, so no
    // backup there can be used.
    std::filesystem::remove_all(file.parent_path());
    std::filesystem::create_directories(file.parent_path());
    // The stream is a temporary: it is flushed and closed at the end of this statement, before the
    // second game starts.
    std::ofstream(file, std::ios::binary) << "not a profiles file";

    // No profile is left to choose: the loading wait opens the create screen.
    const auto game = std::make_unique<GameHarness>(GameHarness::Options{.dataHome = home.path()});
    ASSERT_TRUE(Harness::skipSplashes(*game));
    std::string beforeTheScreen;
    ASSERT_TRUE(Harness::stepUntil(*game, [&] {
        // Checked before the dialog is read, so a message shown on the create screen itself is not
        // counted. Dialogs seen in earlier frames are gathered, and a single one would make the
        // string non-empty.
        if (active<CreateProfile>(*game))
            return true;
        beforeTheScreen += shownDialog(*game);
        return false;
    }));
    EXPECT_EQ(beforeTheScreen, "") << "nothing to tell at start";
    ASSERT_TRUE(Harness::stepUntil(
        *game, [&] { return !shownDialog(*game).empty(); }, 10));
    EXPECT_EQ(shownDialog(*game), dialogOf("message", "ui/messages/profiles_storage_corrupted"));
    // The mark is already cleared while the message is still open, which is why the second visit
    // below has nothing to tell.
    EXPECT_FALSE(game->root().getSerializer().isCorrupted());
    DialogSteps::answerSystemDialog(*game, "button_ok");
    game->step(frame, 2);

    // Leaves the screen and opens it again in the same run, since reopening is what could bring
    // the message back.
    game->root().getFsm().transit(*active<CreateProfile>(*game), &Main::getStateDescriptor());
    openCreateProfile(*game, onFirstStart());
    game->step(frame, 3);
    EXPECT_EQ(shownDialog(*game), "") << "told once";
}
}
