// The whole program from start to a location and back: splashes, the
// main-menu game behind the menu, a new game through the loading screen,
// saving on quit, continuing in a second run, a damaged save with its
// message, and damaged game files that leave the save alone.
#include "game/src/fsm/game_base.h"
#include "game/src/fsm/loading.h"
#include "game/src/fsm/player_messages.h"
#include "game/src/fsm/root_base.h"
#include "game/src/fsm/splash.h"
#include "game/src/fsm/tests/dialog_steps.h"
#include "game/src/spec/game.h"
#include "game/src/spec/location/location.h"
#include "game/src/spec/menu/menu_loading_wait.h"
#include "game/src/spec/menu/menu_main.h"
#include "game/testing/background_loading.h"
#include "game/testing/colour_near.h"
#include "game/testing/harness_steps.h"

#include "engine/internals/engine/gui/widget.h"
#include "game/src/gamecore/location_base.h"
#include "game/src/gamecore/model.h"
#include "game/src/localization/string_base.h"
#include "engine/internals/logger/testing/small_file_system.h"
#include "engine/internals/logger/testing/temporary_folder.h"
#include "engine/internals/serialize/serializer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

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
    EXPECT_TRUE(stepUntil(
        game, [&] { return active<Loading>(game) != nullptr; }, 10))
        << "the loading screen shows";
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

// After the restored store's message: its OK, then the saved game, continued
// in the workshop, and a quit that saves it.
void continueInTheWorkshopAndQuit(GameHarness& game)
{
    DialogSteps::answerSystemDialog(game, "button_ok");
    reachMainMenu(game);
    ASSERT_TRUE(offersResume(game)) << "the old game, not a first start";
    Harness::clickMenuButton(game, "button_resume_game");
    loadIntoLocation(game);
    EXPECT_EQ(gameState(game).getModel().getCurrentLocationName(), "workshop");
    EXPECT_EQ(DialogSteps::shownSystemDialog(game), "");
    game.pushQuit();
    game.step(frame, 3);
}

// A saved record as far as the writer goes: where the game's own record has only begun.
class RecordBeginning : public Serializable
{
public:
    explicit RecordBeginning(std::function<void(SerializeArchive&)> write) : write_(std::move(write)) {}
    void serialize(SerializeArchive& arc) override { write_(arc); }

private:
    std::function<void(SerializeArchive&)> write_;
};

// One way the saved game in the store is damaged: an archive that still reads
// as one, with the right version, but whose record does not.
struct SaveDamage
{
    const char* name;
    std::string archive; // empty: the main archive
    std::function<void(SerializeArchive&)> write;
};

// The main archive ends where the game's record has only begun.
void cutShort(SerializeArchive& arc)
{
    bool truncated = true;
    arc % truncated;
}

// A location archive of one section, whose record has only begun.
std::function<void(SerializeArchive&)> sectionCutShort(std::string section)
{
    return [section](SerializeArchive& arc) mutable {
        std::uint32_t sections = 1;
        RecordBeginning record([](SerializeArchive& inner) {
            bool firstEntryDone = true;
            inner % firstEntryDone;
        });
        arc % sections % section % record;
    };
}

// A location archive of one mini-game, whose puzzle's record has only begun.
void minigameCutShort(SerializeArchive& arc)
{
    std::uint32_t sections = 1;
    std::string section = "pz01_spare_parts_box";
    RecordBeginning puzzle([](SerializeArchive& record) {
        bool finished = false;
        std::uint32_t reserved = 0;
        record % finished % reserved;
    });
    RecordBeginning minigame([&](SerializeArchive& record) {
        bool firstEntryDone = true;
        std::string type = "spare_parts_box";
        record % firstEntryDone % type % puzzle;
    });
    arc % sections % section % minigame;
}

// The player continues in the workshop, whose archive, or one of whose
// mini-game records, or whose neighbour's archive is damaged.
std::vector<SaveDamage> saveDamages()
{
    return {
        {"main archive", {}, cutShort},
        {"location archive", "workshop", sectionCutShort("workshop")},
        {"mini-game record", "workshop", minigameCutShort},
        {"neighbour's archive", "yard", sectionCutShort("yard")},
    };
}

// Damages the saved game in the store and writes the store.
void damageSavedGame(GameHarness& game, const SaveDamage& damage)
{
    Serializer& serializer = game.root().getSerializer();
    SerializeArchivePtr archive =
        damage.archive.empty() ? serializer.getSaveArchive(savedGameRoot(game), GameBase::mainArchiveVersion)
                               : serializer.getSaveArchive(damage.archive, Gamecore::LocationBase::archiveVersion);
    ASSERT_NE(archive, nullptr);
    damage.write(*archive);
    archive.reset();
    ASSERT_TRUE(serializer.flush());
}

// The saved home of a game continued in the workshop, copied for a case.
void copyHome(const TemporaryFolder& from, const TemporaryFolder& to)
{
    std::filesystem::copy(from.path(), to.path(), std::filesystem::copy_options::recursive);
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
        EXPECT_EQ(model.getCurrentLocationName(),
                  model.getStartLocation().substr(0, model.getStartLocation().find('.')));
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

TEST(GameFlow, ADamagedSaveWithoutAWholeCopyShowsTheCorruptedSaveMessageAndItsOkStartsANewGame)
{
    TemporaryFolder home;
    saveNewGame(home, "workshop");
    ASSERT_FALSE(HasFailure());
    for (const SaveDamage& damage : saveDamages())
    {
        SCOPED_TRACE(damage.name);
        TemporaryFolder caseHome;
        copyHome(home, caseHome);
        GameHarness game(withHome(caseHome));
        reachMainMenu(game);
        ASSERT_NE(active<Main>(game), nullptr);
        damageSavedGame(game, damage);
        const Serializer& serializer = game.root().getSerializer();
        for (int slot = 1; slot <= serializer.getBackupCount(); ++slot)
            std::filesystem::remove(serializer.getBackupPath(slot));
        const std::vector<std::uint8_t> damaged = readFile(serializer.getFilePath());

        Harness::clickMenuButton(game, "button_resume_game");
        ASSERT_TRUE(stepUntil(
            game, [&] { return !DialogSteps::shownSystemDialog(game).empty(); }, 20));
        EXPECT_EQ(DialogSteps::shownSystemDialog(game), corruptedSaveMessage());
        EXPECT_EQ(active<Location>(game), nullptr) << "the damage is found before play";
        EXPECT_EQ(active<Main>(game), nullptr);
        EXPECT_EQ(gameState(game).getModel().getRootPath(), game.root().getConfig().mainMenuGameRootPath_)
            << "the main-menu game loads behind the message";
        EXPECT_TRUE(readFile(serializer.getFilePath()) == damaged) << "nothing is written before the answer";
        DialogSteps::answerSystemDialog(game, "button_ok");
        EXPECT_EQ(DialogSteps::shownSystemDialog(game), "");
        loadIntoLocation(game);
        const Gamecore::Model& model = gameState(game).getModel();
        EXPECT_EQ(model.getRootPath(), savedGameRoot(game)) << "OK starts a new game, as the message says";
        EXPECT_EQ(model.getCurrentLocationName(), "yard") << "from the start";
        EXPECT_TRUE(readFile(serializer.getDamagedPath()) == damaged) << "the damaged store is kept aside";
        for (int slot = 1; slot <= serializer.getBackupCount(); ++slot)
            EXPECT_FALSE(readFile(serializer.getBackupPath(slot)) == damaged) << "the damage takes no backup slot";
        EXPECT_NE(game.root().getSerializer().getLoadArchive(GameBase::lastPlayedEditionArchive), nullptr)
            << "the profile's other archives stay";
    }
}

TEST(GameFlow, ADamagedSaveContinuesFromTheNewestCopyInTheBackupsWhoseArchivesAllLoadAndSaysSo)
{
    struct Case
    {
        SaveDamage damage;
        // The newest backups that hold the damage too.
        int damagedBackups;
    };
    std::vector<Case> cases;
    for (const SaveDamage& damage : saveDamages())
        cases.push_back({damage, 0});
    for (const SaveDamage& damage : saveDamages())
        if (!damage.archive.empty())
            cases.push_back({damage, 1});
    TemporaryFolder home;
    saveNewGame(home, "workshop");
    ASSERT_FALSE(HasFailure());
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.damage.name) + ", damaged backups: " + std::to_string(c.damagedBackups));
        TemporaryFolder caseHome;
        copyHome(home, caseHome);
        GameHarness game(withHome(caseHome));
        reachMainMenu(game);
        ASSERT_NE(active<Main>(game), nullptr);
        Serializer& serializer = game.root().getSerializer();
        const std::vector<std::uint8_t> whole = readFile(serializer.getFilePath());
        damageSavedGame(game, c.damage);
        for (std::int32_t backup = 0; backup < c.damagedBackups; ++backup)
        {
            // Another change, so that the damaged store is backed up too.
            *serializer.getSaveArchive("marker", 0) % backup;
            damageSavedGame(game, c.damage);
        }
        const std::vector<std::uint8_t> damaged = readFile(serializer.getFilePath());
        const std::filesystem::path wholeBackup =
            serializer.getBackupPath(serializer.getBackupCount() - c.damagedBackups);
        ASSERT_TRUE(readFile(wholeBackup) == whole);

        Harness::clickMenuButton(game, "button_resume_game");
        ASSERT_TRUE(stepUntil(
            game, [&] { return !DialogSteps::shownSystemDialog(game).empty(); }, 20));
        EXPECT_EQ(DialogSteps::shownSystemDialog(game), messageOf("ui/messages/save_restored"));
        EXPECT_EQ(active<Location>(game), nullptr) << "the damage is found before play";
        // The loading screen behind the message is laid out as without it.
        const GameHarness::Frame behind = game.captureFrame(frame);
        EXPECT_TRUE(Harness::colourNear(behind.pixel(700, 200), 0x87b5d8)) << "the picture in its place";
        EXPECT_TRUE(Harness::colourNear(behind.pixel(100, 100), 0x000000)) << "nothing in the corner";
        // What is logged from here on is not the damaged copy's.
        game.log().clear();
        DialogSteps::answerSystemDialog(game, "button_ok");
        ASSERT_TRUE(stepUntil(
            game, [&] { return DialogSteps::shownSystemDialog(game).empty(); }, 5));
        game.step(frame);
        loadIntoLocation(game);
        EXPECT_EQ(gameState(game).getModel().getCurrentLocationName(), "workshop") << "the saved game goes on";
        EXPECT_TRUE(stepUntil(
            game, [&] { return !Harness::loadingInBackground(game.root()); }, 10));
        EXPECT_FALSE(gameState(game).getModel().isLoadingFailed()) << "every location takes its archive";
        EXPECT_EQ(DialogSteps::shownSystemDialog(game), "") << "told once";
        EXPECT_TRUE(readFile(serializer.getDamagedPath()) == damaged) << "the damaged store is kept aside";
        bool wholeKept = false;
        for (int slot = 1; slot <= serializer.getBackupCount(); ++slot)
            wholeKept = wholeKept || readFile(serializer.getBackupPath(slot)) == whole;
        EXPECT_TRUE(wholeKept) << "no whole copy is pushed out";
        EXPECT_EQ(errors(game), "");
    }
}

TEST(GameFlow, ASaveNamingALocationTheGameNoLongerHasShowsTheCorruptedSaveMessage)
{
    // As after a data update that removed the location the player was in.
    TemporaryFolder home;
    saveNewGame(home, "lost_place");
    GameHarness game(withHome(home));
    reachMainMenu(game);
    Harness::clickMenuButton(game, "button_resume_game");
    ASSERT_TRUE(stepUntil(
        game, [&] { return !DialogSteps::shownSystemDialog(game).empty(); }, 80))
        << "the loading screen does not wait for a location that does not exist";
    EXPECT_EQ(DialogSteps::shownSystemDialog(game), corruptedSaveMessage());
    DialogSteps::answerSystemDialog(game, "button_ok");
    EXPECT_TRUE(stepUntil(
        game, [&] { return gameState(game).isMainMenuGameLoaded(); }, 10));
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
    ASSERT_TRUE(stepUntil(
        game, [&] { return active<Loading>(game) != nullptr; }, 10));
    // Most of the first screen's three seconds are over when the reset comes.
    game.step(frame, 25);
    ASSERT_NE(active<Loading>(game), nullptr);
    const Gamecore::Model* first = &gameState(game).getModel();

    gameState(game).resetGame(savedGameRoot(game), true);
    ASSERT_TRUE(stepUntil(
        game, [&] { return &gameState(game).getModel() != first; }, 5))
        << "a new model";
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
            options.words.emplace_back("/dev");
            GameHarness game(options);
            reachMainMenu(game);
            ASSERT_TRUE(offersResume(game));
            Harness::clickMenuButton(game, button);
            ASSERT_TRUE(stepUntil(
                game, [&] { return !DialogSteps::shownSystemDialog(game).empty(); }, 200));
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
        ASSERT_TRUE(stepUntil(
            game, [&] { return !DialogSteps::shownSystemDialog(game).empty(); }, 20));
        EXPECT_EQ(DialogSteps::shownSystemDialog(game), messageOf("ui/messages/profiles_restored"));
        continueInTheWorkshopAndQuit(game);
    }
    EXPECT_TRUE(readFile(store.string() + ".damaged") == damaged);
    GameHarness game(withHome(home));
    reachMainMenu(game);
    EXPECT_EQ(DialogSteps::shownSystemDialog(game), "") << "told once";
    EXPECT_TRUE(offersResume(game));
}

TEST(GameFlow, AMissingProfilesFileBesideWholeBackupsContinuesTheOldGameAndThePlayerIsToldOnce)
{
    TemporaryFolder home;
    saveNewGame(home, "workshop");
    ASSERT_FALSE(HasFailure());
    std::filesystem::path store;
    std::filesystem::path newest;
    {
        GameHarness game(withHome(home));
        const Serializer& serializer = game.root().getSerializer();
        store = serializer.getFilePath();
        newest = serializer.getBackupPath(serializer.getBackupCount());
        // The newest backup holds the saved game; then the file goes.
        std::filesystem::copy_file(store, newest, std::filesystem::copy_options::overwrite_existing);
    }
    const std::vector<std::uint8_t> backup = readFile(newest);
    std::filesystem::remove(store);
    {
        GameHarness game(withHome(home));
        ASSERT_TRUE(stepUntil(
            game, [&] { return !DialogSteps::shownSystemDialog(game).empty(); }, 20));
        EXPECT_EQ(DialogSteps::shownSystemDialog(game), messageOf("ui/messages/profiles_restored"));
        EXPECT_FALSE(std::filesystem::exists(store)) << "nothing is written before the player has seen it";
        EXPECT_TRUE(readFile(newest) == backup);
        continueInTheWorkshopAndQuit(game);
    }
    // Backups rotate as ever from the restored game on; the old one is still there.
    bool kept = false;
    for (const auto& entry : std::filesystem::directory_iterator(newest.parent_path()))
        kept = kept || (entry.path().extension() == ".bak" && readFile(entry.path()) == backup);
    EXPECT_TRUE(kept) << "the backup the game came back from was pushed out";
    GameHarness game(withHome(home));
    reachMainMenu(game);
    EXPECT_EQ(DialogSteps::shownSystemDialog(game), "") << "told once";
    EXPECT_TRUE(offersResume(game));
}

// The profiles on a real file system with no space left.
TEST(GameFlow, AFullDiskIsToldOnceUntilASaveSucceedsAndAgainAtClosing)
{
    const SmallFileSystem disk(std::size_t(8) << 20);
    ASSERT_EQ(disk.failure(), "");
    GameHarness::Options options;
    options.dataHome = disk.path();
    GameHarness game(options);
    reachMainMenu(game);
    FsmStates::RootBase& root = game.root();
    const Serializer& store = root.getSerializer();
    // Two saves that differ: the store and a backup of it lie on the disk.
    root.saveSettings();
    root.setTextAutoAdvanceEnabled(false);
    root.saveSettings();
    ASSERT_FALSE(store.getFlushError());
    const std::vector<std::uint8_t> file = readFile(store.getFilePath());
    const std::vector<std::uint8_t> backup = readFile(store.getBackupPath(1));
    ASSERT_FALSE(backup.empty());
    const std::string told =
        "message: " + PlayerMessages::textWithValue(PlayerMessages::saveFailed, "no space left on device");
    EXPECT_EQ(told, "message: The game could not be saved: no space left on device.");

    for (int failure = 1; failure <= 2; ++failure)
    {
        SCOPED_TRACE("failure " + std::to_string(failure));
        ASSERT_TRUE(disk.fill());
        root.saveSettings();
        ASSERT_TRUE(stepUntil(
            game, [&] { return !DialogSteps::shownSystemDialog(game).empty(); }, 20));
        EXPECT_EQ(DialogSteps::shownSystemDialog(game), told);
        DialogSteps::answerSystemDialog(game, "button_ok");
        game.step(frame, 3);
        // Play goes on; every save tries again, and is told no more.
        root.saveSettings();
        game.step(frame, 5);
        EXPECT_EQ(DialogSteps::shownSystemDialog(game), "") << "told once";
        EXPECT_NE(active<Main>(game), nullptr);
        EXPECT_TRUE(readFile(store.getFilePath()) == file);
        EXPECT_TRUE(readFile(store.getBackupPath(1)) == backup);
        // A save that succeeds ends the run of failures.
        disk.makeRoom();
        root.saveSettings();
        game.step(frame, 3);
        EXPECT_FALSE(store.getFlushError());
        EXPECT_EQ(DialogSteps::shownSystemDialog(game), "");
    }

    ASSERT_TRUE(disk.fill());
    root.saveSettings();
    EXPECT_EQ(root.saveAtClosing(), told.substr(std::string("message: ").size())) << "the closing save says so";
    disk.makeRoom();
    EXPECT_EQ(root.saveAtClosing(), std::nullopt) << "the last try wrote it";
}

TEST(GameFlow, EveryMessageTheProgramShowsIsInTheStringTable)
{
    GameHarness game;
    for (const char* id : PlayerMessages::all)
        EXPECT_TRUE(StringBase::instance()->hasString(CrcString(id))) << id;
}
