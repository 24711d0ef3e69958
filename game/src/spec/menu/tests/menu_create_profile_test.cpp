// The screen that names a new profile, in the running sample game: what
// may be typed, the refused duplicate, the new profile made current and
// written at once, and where cancel leads.
#include "spec/menu/tests/profile_screens.h"

#include "fsm/tests/dialog_steps.h"
#include "spec/menu/menu_main.h"
#include "testing/harness_steps.h"

#include "engine/gui/button.h"
#include "engine/gui/edit_box.h"
#include "serialize/serializer.h"
#include "sound/sound_thread.h"

#include <gtest/gtest.h>

#include <fstream>

namespace
{
using namespace ProfileScreens;
using FsmStates::MenuStates::ActiveStates::Main;
using Harness::active;
using Harness::frame;

constexpr const char* duplicateName = "ui/menu/profiles/create/error_duplicate_name";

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
    void SetUp() override { game_ = startInMainMenu(home_); }

    GameHarness& game() { return *game_; }
    CreateProfile* screen() { return active<CreateProfile>(game()); }
    Gui::Button& createButton() { return button(screen()->getGuiManager(), "button_create_profile"); }

    // Types into the name field, which has the focus from the start.
    void type(const char* utf8)
    {
        game().pushText(utf8);
        game().step(frame);
    }

    TemporaryFolder home_;
    std::unique_ptr<GameHarness> game_;
};

TEST_F(CreateProfileTest, CreateIsEnabledOnlyForANameWithMoreThanWhiteSpace)
{
    const struct
    {
        const char* typed;
        bool enabled;
    } cases[] = {
        {"", false},
        {"   ", false},
        {"  Olvard ", true},
        {"O", true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string("\"") + c.typed + "\"");
        storeProfiles(game(), {"Velto"}, 0);
        openCreateProfile(game(), fromSelectScreen());
        EXPECT_FALSE(createButton().isEnabled()) << "before typing";
        type(c.typed);
        EXPECT_EQ(createButton().isEnabled(), c.enabled);
        // Back to the main menu for the next case.
        game().root().getFsm().transit(*screen(), &Main::getStateDescriptor());
    }
}

TEST_F(CreateProfileTest, ANameTakenInAnyLetterCaseIsRefusedWithTheMessageAndTheScreenStays)
{
    for (const char* typed : {"Olvard", "oLVARD"})
    {
        SCOPED_TRACE(typed);
        storeProfiles(game(), {"Velto", "Olvard"}, 0);
        openCreateProfile(game(), fromSelectScreen());
        type(typed);
        click(game(), screen()->getGuiManager(), "button_create_profile");
        ASSERT_TRUE(Harness::stepUntil(game(), [&] { return !shownDialog(game()).empty(); }, 10));
        EXPECT_EQ(shownDialog(game()), dialogOf("message", duplicateName));
        DialogSteps::answerSystemDialog(game(), "button_ok");
        game().step(frame, 2);
        EXPECT_NE(screen(), nullptr);
        EXPECT_EQ(storedProfiles(game()), (StoredProfiles{{"Velto", "Olvard"}, 0}));
        game().root().getFsm().transit(*screen(), &Main::getStateDescriptor());
    }
}

TEST_F(CreateProfileTest, ANewProfileIsCurrentOnDiskWithItsOwnSettingsThenTheMainMenuShows)
{
    // Velto's settings differ from the defaults a new profile starts with.
    storeProfiles(game(), {"Velto"}, 0);
    const float defaultVolume = game().root().getMusicThread().getVolume();
    game().root().getMusicThread().setVolume(defaultVolume / 2);
    game().root().saveSettings();
    Harness::gameState(game()).setBadVersionShown(true);

    openCreateProfile(game(), onFirstStart());
    type(" Olvard ");
    click(game(), screen()->getGuiManager(), "button_create_profile");
    ASSERT_TRUE(Harness::stepUntil(game(), [&] { return active<Main>(game()) != nullptr; }, 5));

    EXPECT_EQ(storedProfiles(game()), (StoredProfiles{{"Velto", "Olvard"}, 1})) << "trimmed, current and written";
    EXPECT_EQ(game().root().getMusicThread().getVolume(), defaultVolume);
    EXPECT_FALSE(Harness::gameState(game()).isBadVersionShown());
    EXPECT_EQ(shownDialog(game()), "");
    EXPECT_EQ(Harness::errors(game()), "");
}

TEST_F(CreateProfileTest, OnTheFirstStartCancelIsDisabledWhileFromTheSelectScreenItLeadsBack)
{
    storeProfiles(game(), {}, std::nullopt);
    openCreateProfile(game(), onFirstStart());
    EXPECT_FALSE(button(screen()->getGuiManager(), "button_cancel").isEnabled());
    click(game(), screen()->getGuiManager(), "button_cancel");
    game().step(frame, 2);
    EXPECT_NE(screen(), nullptr) << "the player must name a profile first";

    game().root().getFsm().transit(*screen(), &Main::getStateDescriptor());
    openCreateProfile(game(), fromSelectScreen());
    ASSERT_TRUE(button(screen()->getGuiManager(), "button_cancel").isEnabled());
    click(game(), screen()->getGuiManager(), "button_cancel");
    EXPECT_TRUE(Harness::stepUntil(game(), [&] { return active<SelectProfile>(game()) != nullptr; }, 5));
    EXPECT_EQ(storedProfiles(game()).names, std::vector<std::string>{});
}

// A profiles file that no backup could mend: nothing at start, the message
// on the next create screen, once.
TEST(CreateProfileStore, ADamagedProfilesFileWithoutAWholeBackupIsToldOnTheNextCreateScreen)
{
    TemporaryFolder home;
    std::filesystem::path file;
    {
        const std::unique_ptr<GameHarness> game = startInMainMenu(home);
        file = game->root().getSerializer().getFilePath();
    }
    std::filesystem::remove_all(file.parent_path());
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << "not a profiles file";

    // No profile is left to choose: the loading wait opens the create screen.
    const auto game = std::make_unique<GameHarness>(GameHarness::Options{.dataHome = home.path()});
    ASSERT_TRUE(Harness::skipSplashes(*game));
    std::string beforeTheScreen;
    ASSERT_TRUE(Harness::stepUntil(*game, [&] {
        if (active<CreateProfile>(*game))
            return true;
        beforeTheScreen += shownDialog(*game);
        return false;
    }));
    EXPECT_EQ(beforeTheScreen, "") << "nothing to tell at start";
    ASSERT_TRUE(Harness::stepUntil(*game, [&] { return !shownDialog(*game).empty(); }, 10));
    EXPECT_EQ(shownDialog(*game), dialogOf("message", "ui/messages/profiles_storage_corrupted"));
    EXPECT_FALSE(game->root().getSerializer().isCorrupted());
    DialogSteps::answerSystemDialog(*game, "button_ok");
    game->step(frame, 2);

    game->root().getFsm().transit(*active<CreateProfile>(*game), &Main::getStateDescriptor());
    openCreateProfile(*game, onFirstStart());
    game->step(frame, 3);
    EXPECT_EQ(shownDialog(*game), "") << "told once";
}
}
