// The whole program from start to a location and back: splashes, the
// main-menu game behind the menu, a new game through the loading screen,
// saving on quit, continuing in a second run, a damaged save with its
// message, and damaged game files that leave the save alone.
#include "fsm/game_base.h"
#include "fsm/loading.h"
#include "fsm/player_messages.h"
#include "fsm/splash.h"
#include "fsm/tests/dialog_steps.h"
#include "spec/game.h"
#include "spec/location/location.h"
#include "spec/menu/menu_loading_wait.h"
#include "spec/menu/menu_main.h"
#include "testing/background_loading.h"
#include "testing/harness_steps.h"

#include "engine/gui/widget.h"
#include "gamecore/model.h"
#include "localization/string_base.h"
#include "logger/testing/temporary_folder.h"
#include "serialize/serializer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

namespace
{
using FsmStates::Game;
using FsmStates::GameBase;
using FsmStates::Loading;
using FsmStates::Location;
using FsmStates::MenuStates::ActiveStates::LoadingWait;
using FsmStates::MenuStates::ActiveStates::Main;
using Harness::active;
using Harness::errors;
using Harness::frame;
using Harness::gameState;
using Harness::stepUntil;

// A message as the system dialog shows it.
std::string messageOf(const char* textId)
{
    return "message: " + StringBase::instance()->getString(CrcString(textId));
}

std::string corruptedSaveMessage()
{
    return messageOf("ui/messages/save_corrupted");
}

// Skips the splashes with a key each, then waits for the main menu over the
// main-menu game.
void reachMainMenu(GameHarness& game)
{
    ASSERT_TRUE(Harness::skipSplashes(game));
    EXPECT_NE(active<LoadingWait>(game), nullptr) << "the menu waits for the main-menu game";
    EXPECT_NE(active<Loading>(game), nullptr);
    ASSERT_TRUE(stepUntil(game, [&] { return active<Main>(game) != nullptr; })) << "the main menu shows";
    EXPECT_TRUE(gameState(game).isMainMenuGameLoaded());
}

// Whether the main menu shows its button to continue the saved game.
bool offersResume(const GameHarness& game)
{
    const Gui::Widget* resume = Harness::menuButton(game, "button_resume_game");
    EXPECT_NE(resume, nullptr);
    return resume && resume->isVisible();
}

// Waits through the loading screen into the location; the frames it showed.
int loadIntoLocation(GameHarness& game)
{
    EXPECT_TRUE(stepUntil(game, [&] { return active<Loading>(game) != nullptr; }, 10)) << "the loading screen shows";
    int shown = 0;
    // Frames spent waiting for the loader threads depend on the machine's load, not on the game.
    if (active<Loading>(game))
        Harness::stepCountingIdleFrames(
            game.root(),
            [&] {
                // The frame that opened the loading screen asked for its cursor before it did.
                if (shown > 0)
                    EXPECT_FALSE(game.root().getCurrentCursor().has_value()) << "no cursor while loading";
                ++shown;
                return game.step(frame);
            },
            [&] { return active<Loading>(game) == nullptr; }, 200);
    EXPECT_NE(active<Location>(game), nullptr) << "the location follows the loading screen";
    EXPECT_NE(active<FsmStates::Gameplay>(game), nullptr);
    return shown;
}

GameHarness::Options withHome(const TemporaryFolder& home)
{
    GameHarness::Options options;
    options.dataHome = home.path();
    return options;
}

std::vector<std::uint8_t> readFile(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), {}};
}

std::string savedGameRoot(const GameHarness& game)
{
    return game.root().getConfig().gameRootPath_;
}

// A run that starts a new game and quits, which saves it into the profile.
// A new game saved on Quit; with a location name, the player is saved as being there.
void saveNewGame(const TemporaryFolder& home, const std::string& savedLocation = {})
{
    GameHarness game(withHome(home));
    reachMainMenu(game);
    Harness::clickMenuButton(game, "button_start_game");
    loadIntoLocation(game);
    // A quit during the intro would save nothing.
    Harness::leaveOpeningCutscene(game);
    if (!savedLocation.empty())
    {
        gameState(game).getModel().setCurrentLocationName(savedLocation);
        gameState(game).getModel().setCurrentSectionName(savedLocation);
    }
    game.pushQuit();
    game.step(frame, 3);
}

// Damages the saved game in the store and writes the store: its main archive
// still reads as one, with the right version, but ends where the game's
// record has only begun.
void damageSavedGame(GameHarness& game)
{
    Serializer& serializer = game.root().getSerializer();
    SerializeArchivePtr archive = serializer.getSaveArchive(savedGameRoot(game), GameBase::mainArchiveVersion);
    ASSERT_NE(archive, nullptr);
    bool truncated = true;
    *archive % truncated;
    archive.reset();
    ASSERT_TRUE(serializer.flush());
}

// The sample data with its game's game_config.xml cut short.
GameHarness::Options withDamagedGameConfig(const TemporaryFolder& home, const TemporaryFolder& data)
{
    namespace fs = std::filesystem;
    fs::copy(fs::path(ORB_GAME_DATA_DIR) / "resources", data.path() / "resources", fs::copy_options::recursive);
    std::ofstream(data.path() / "resources" / "scenes" / "game_config.xml", std::ios::trunc)
        << "<game_config playable=\"1\"><start_loc";
    GameHarness::Options options = withHome(home);
    options.dataFolder = data.path();
    return options;
}
}

TEST(GameFlow, ANewGameIsSavedOnQuitAndContinuedInTheNextRun)
{
    TemporaryFolder home;
    {
        GameHarness game(withHome(home));
        reachMainMenu(game);
        ASSERT_NE(active<Main>(game), nullptr);
        EXPECT_FALSE(offersResume(game)) << "nothing to continue in a new profile";
        EXPECT_TRUE(game.root().getSerializer().getCurrentProfileIndex().has_value()) << "a profile was made";

        Harness::clickMenuButton(game, "button_start_game");
        const int shown = loadIntoLocation(game);
        EXPECT_GT(shown * frame, Loading::minimumShowTime) << "the loading screen stays its three seconds";
        Gamecore::Model& model = gameState(game).getModel();
        EXPECT_EQ(model.getRootPath(), savedGameRoot(game));
        EXPECT_EQ(model.getCurrentLocationName(), model.getStartLocation().substr(0, model.getStartLocation().find('.')));
        // A quit during the intro would save nothing.
        ASSERT_TRUE(Harness::leaveOpeningCutscene(game));
        // Where the player has gone is what the next run must find.
        model.setCurrentLocationName("workshop");
        model.setCurrentSectionName("workshop");

        game.pushQuit();
        game.step(frame, 3);
        EXPECT_TRUE(game.quitRequested());
        EXPECT_NE(game.root().getSerializer().getLoadArchive(savedGameRoot(game)), nullptr) << "Quit saves the game";
        EXPECT_EQ(errors(game), "");
    }
    {
        GameHarness game(withHome(home));
        reachMainMenu(game);
        ASSERT_NE(active<Main>(game), nullptr);
        EXPECT_TRUE(offersResume(game)) << "the saved game can be continued";

        Harness::clickMenuButton(game, "button_resume_game");
        loadIntoLocation(game);
        const Gamecore::Model& model = gameState(game).getModel();
        EXPECT_EQ(model.getRootPath(), savedGameRoot(game));
        EXPECT_EQ(model.getCurrentLocationName(), "workshop");
        EXPECT_EQ(errors(game), "");
    }
}

TEST(GameFlow, ADamagedSaveWithoutAWholeCopyShowsTheCorruptedSaveMessageOverTheMainMenuGameAndItsOkOpensTheMenu)
{
    TemporaryFolder home;
    saveNewGame(home);
    GameHarness game(withHome(home));
    reachMainMenu(game);
    ASSERT_NE(active<Main>(game), nullptr);
    damageSavedGame(game);
    const Serializer& serializer = game.root().getSerializer();
    for (int slot = 1; slot <= serializer.getBackupCount(); ++slot)
        std::filesystem::remove(serializer.getBackupPath(slot));

    Harness::clickMenuButton(game, "button_resume_game");
    ASSERT_TRUE(stepUntil(game, [&] { return !DialogSteps::shownSystemDialog(game).empty(); }, 20));
    EXPECT_EQ(DialogSteps::shownSystemDialog(game), corruptedSaveMessage());
    EXPECT_EQ(active<Main>(game), nullptr);
    EXPECT_EQ(gameState(game).getModel().getRootPath(), game.root().getConfig().mainMenuGameRootPath_)
        << "the main-menu game loads instead";
    DialogSteps::answerSystemDialog(game, "button_ok");
    EXPECT_EQ(DialogSteps::shownSystemDialog(game), "");
    EXPECT_TRUE(stepUntil(game, [&] { return active<Main>(game) != nullptr; })) << "OK opens the main menu";
    EXPECT_NE(game.root().getSerializer().getLoadArchive(GameBase::lastPlayedEditionArchive), nullptr)
        << "the profile's other archives stay";
}

TEST(GameFlow, ADamagedSaveContinuesFromTheNewestWholeCopyInTheBackupsAndSaysSo)
{
    TemporaryFolder home;
    saveNewGame(home, "workshop");
    GameHarness game(withHome(home));
    reachMainMenu(game);
    ASSERT_NE(active<Main>(game), nullptr);
    const std::vector<std::uint8_t> whole = readFile(game.root().getSerializer().getFilePath());
    damageSavedGame(game);
    const std::vector<std::uint8_t> damaged = readFile(game.root().getSerializer().getFilePath());

    Harness::clickMenuButton(game, "button_resume_game");
    ASSERT_TRUE(stepUntil(game, [&] { return !DialogSteps::shownSystemDialog(game).empty(); }, 20));
    EXPECT_EQ(DialogSteps::shownSystemDialog(game), messageOf("ui/messages/save_restored"));
    // What is logged from here on is not the damaged copy's.
    game.log().clear();
    DialogSteps::answerSystemDialog(game, "button_ok");
    ASSERT_TRUE(stepUntil(game, [&] { return DialogSteps::shownSystemDialog(game).empty(); }, 5));
    game.step(frame);
    loadIntoLocation(game);
    EXPECT_EQ(gameState(game).getModel().getCurrentLocationName(), "workshop") << "the saved game goes on";
    const Serializer& serializer = game.root().getSerializer();
    EXPECT_TRUE(readFile(serializer.getDamagedPath()) == damaged) << "the damaged store is kept aside";
    EXPECT_TRUE(readFile(serializer.getBackupPath(serializer.getBackupCount())) == whole)
        << "the whole copy stays the newest backup";
    EXPECT_EQ(errors(game), "");
}

TEST(GameFlow, ASaveNamingALocationTheGameNoLongerHasShowsTheCorruptedSaveMessage)
{
    // As after a data update that removed the location the player was in.
    TemporaryFolder home;
    saveNewGame(home, "lost_place");
    GameHarness game(withHome(home));
    reachMainMenu(game);
    Harness::clickMenuButton(game, "button_resume_game");
    ASSERT_TRUE(stepUntil(game, [&] { return !DialogSteps::shownSystemDialog(game).empty(); }, 80))
        << "the loading screen does not wait for a location that does not exist";
    EXPECT_EQ(DialogSteps::shownSystemDialog(game), corruptedSaveMessage());
    DialogSteps::answerSystemDialog(game, "button_ok");
    EXPECT_TRUE(stepUntil(game, [&] { return gameState(game).isMainMenuGameLoaded(); }, 10));
    EXPECT_TRUE(stepUntil(game, [&] { return active<Main>(game) != nullptr; })) << "OK opens the main menu";
    EXPECT_NE(game.root().getSerializer().getLoadArchive(savedGameRoot(game), GameBase::mainArchiveVersion), nullptr)
        << "the save is kept";
}

TEST(GameFlow, AResetDuringTheLoadingScreenLoadsTheNewModelBehindAFreshLoadingScreen)
{
    TemporaryFolder home;
    GameHarness game(withHome(home));
    reachMainMenu(game);
    ASSERT_NE(active<Main>(game), nullptr);
    Harness::clickMenuButton(game, "button_start_game");
    ASSERT_TRUE(stepUntil(game, [&] { return active<Loading>(game) != nullptr; }, 10));
    // Most of the first screen's three seconds are over when the reset comes.
    game.step(frame, 25);
    ASSERT_NE(active<Loading>(game), nullptr);
    const Gamecore::Model* first = &gameState(game).getModel();

    gameState(game).resetGame(savedGameRoot(game), true);
    ASSERT_TRUE(stepUntil(game, [&] { return &gameState(game).getModel() != first; }, 5)) << "a new model";
    const int shown = loadIntoLocation(game);
    EXPECT_GT(shown * frame, Loading::minimumShowTime - 2 * frame) << "the new model's loading screen starts afresh";
    EXPECT_EQ(errors(game), "");
}

TEST(GameFlow, TheMainMenuButtonsOverASavedGame)
{
    struct Case
    {
        const char* name;
        // Changes the saved edition record through the profile store.
        std::function<void(Serializer&)> damage;
        const char* button;
        // The dialog asked: its kind and its text's id.
        const char* kind;
        const char* textId;
        // The dialog's button the player answers with.
        const char* answer;
        bool quits;
    };
    const auto storedEdition = [](Serializer& serializer) {
        std::int32_t edition = -1;
        if (SerializeArchivePtr archive = serializer.getLoadArchive(GameBase::lastPlayedEditionArchive))
            *archive % edition;
        return edition;
    };
    const Case cases[] = {
        {"quit", nullptr, "button_exit", "confirmation", "ui/confirmations/quit", "button_yes", true},
        {"another edition's save",
         [&](Serializer& serializer) {
             std::int32_t other = storedEdition(serializer) + 1;
             *serializer.getSaveArchive(GameBase::lastPlayedEditionArchive, 0) % other;
         },
         "button_resume_game", "message", "ui/messages/save_incompatible", "button_ok", false},
    };
    TemporaryFolder home;
    saveNewGame(home);
    ASSERT_FALSE(HasFailure());
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TemporaryFolder caseHome;
        std::filesystem::copy(home.path(), caseHome.path(), std::filesystem::copy_options::recursive);
        GameHarness game(withHome(caseHome));
        reachMainMenu(game);
        ASSERT_NE(active<Main>(game), nullptr);
        if (c.damage)
        {
            Serializer& serializer = game.root().getSerializer();
            c.damage(serializer);
            ASSERT_TRUE(serializer.flush());
        }
        Harness::clickMenuButton(game, c.button);
        game.step(frame, 3);
        EXPECT_FALSE(game.quitRequested()) << "not before the answer";
        EXPECT_EQ(DialogSteps::shownSystemDialog(game),
                  std::string(c.kind) + ": " + StringBase::instance()->getString(CrcString(c.textId)));
        DialogSteps::answerSystemDialog(game, c.answer);
        game.step(frame, 3);
        EXPECT_EQ(game.quitRequested(), c.quits);
        if (!c.quits)
        {
            EXPECT_EQ(DialogSteps::shownSystemDialog(game), "");
            EXPECT_NE(active<Main>(game), nullptr) << "the menu stays";
        }
        EXPECT_TRUE(gameState(game).isMainMenuGameLoaded());
    }
}

TEST(GameFlow, DamagedGameFilesAreReportedAsSuchAndTheSaveIsKeptWhateverThePlayerChooses)
{
    TemporaryFolder home;
    saveNewGame(home);
    ASSERT_FALSE(HasFailure());
    for (const char* button : {"button_resume_game", "button_start_game"})
    {
        SCOPED_TRACE(button);
        TemporaryFolder caseHome;
        std::filesystem::copy(home.path(), caseHome.path(), std::filesystem::copy_options::recursive);
        std::vector<std::filesystem::path> stores;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(caseHome.path()))
            if (entry.path().filename() == "profiles.bin")
                stores.push_back(entry.path());
        ASSERT_EQ(stores.size(), 1u);
        const std::vector<std::uint8_t> saved = readFile(stores.front());
        {
            TemporaryFolder data;
            GameHarness::Options options = withDamagedGameConfig(caseHome, data);
            // Over a saved game only the developer's switch shows a new game.
            options.words.push_back("/dev");
            GameHarness game(options);
            reachMainMenu(game);
            ASSERT_TRUE(offersResume(game));
            Harness::clickMenuButton(game, button);
            ASSERT_TRUE(stepUntil(game, [&] { return !DialogSteps::shownSystemDialog(game).empty(); }, 200));
            EXPECT_EQ(DialogSteps::shownSystemDialog(game), messageOf("ui/messages/game_data_damaged"));
            DialogSteps::answerSystemDialog(game, "button_ok");
            EXPECT_TRUE(stepUntil(game, [&] { return active<Main>(game) != nullptr; })) << "OK opens the main menu";
            EXPECT_TRUE(gameState(game).isMainMenuGameLoaded());
            EXPECT_TRUE(offersResume(game)) << "the saved game can still be continued once the files are mended";
            game.pushQuit();
            game.step(frame, 3);
        }
        EXPECT_TRUE(readFile(stores.front()) == saved) << "the save is untouched";
    }
}

TEST(GameFlow, ADamagedProfilesFileIsReadFromItsNewestWholeBackupAndThePlayerIsToldOnce)
{
    TemporaryFolder home;
    saveNewGame(home, "workshop");
    ASSERT_FALSE(HasFailure());
    std::filesystem::path store;
    {
        GameHarness game(withHome(home));
        const Serializer& serializer = game.root().getSerializer();
        store = serializer.getFilePath();
        // The newest backup holds the saved game; the file itself is cut short.
        std::filesystem::copy_file(store, serializer.getBackupPath(serializer.getBackupCount()),
                                   std::filesystem::copy_options::overwrite_existing);
    }
    std::vector<std::uint8_t> damaged = readFile(store);
    damaged.resize(damaged.size() / 2);
    std::ofstream(store, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(damaged.data()), static_cast<std::streamsize>(damaged.size()));
    {
        GameHarness game(withHome(home));
        ASSERT_TRUE(stepUntil(game, [&] { return !DialogSteps::shownSystemDialog(game).empty(); }, 20));
        EXPECT_EQ(DialogSteps::shownSystemDialog(game), messageOf("ui/messages/profiles_restored"));
        DialogSteps::answerSystemDialog(game, "button_ok");
        reachMainMenu(game);
        ASSERT_TRUE(offersResume(game));
        Harness::clickMenuButton(game, "button_resume_game");
        loadIntoLocation(game);
        EXPECT_EQ(gameState(game).getModel().getCurrentLocationName(), "workshop");
        EXPECT_EQ(DialogSteps::shownSystemDialog(game), "");
        game.pushQuit();
        game.step(frame, 3);
    }
    EXPECT_TRUE(readFile(store.string() + ".damaged") == damaged);
    GameHarness game(withHome(home));
    reachMainMenu(game);
    EXPECT_EQ(DialogSteps::shownSystemDialog(game), "") << "told once";
    EXPECT_TRUE(offersResume(game));
}

TEST(GameFlow, EveryMessageTheProgramShowsIsInTheStringTable)
{
    GameHarness game;
    for (const char* id : PlayerMessages::all)
        EXPECT_TRUE(StringBase::instance()->hasString(CrcString(id))) << id;
}
