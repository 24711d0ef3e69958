/*
 * Drives the running game state through its public calls and through posted events, then checks
 * what lands in the profile store, in the log and in the sound threads. The fixture writes edited
 * game data to disk, starts a headless program on it and makes sure that a profile is selected,
 * because the saves under test live in that profile. Tests then usually call the fixture's
 * reset(), which posts a change of game and steps frames until the new model is in place. Requests
 * and pauses take effect on later frames, so the number of steps between an action and its check
 * is part of what is tested. Many cases plant archives with recognisable numbers and read them
 * back to see whether the game replaced them.
 */
#include "game/src/fsm/tests/root_test_data.h"

#include "game/src/fsm/game_events.h"
#include "game/src/fsm/fsm_game_script_context.h"
#include "game/src/fsm/menu_events.h"
#include "game/src/gamecore/model.h"
#include "game/src/spec/game.h"
#include "game/testing/background_loading.h"
#include "game/testing/game_harness.h"

#include "engine/internals/serialize/serialize_archive.h"
#include "engine/internals/serialize/serializer.h"
#include "engine/internals/sound/sound_stream.h"
#include "engine/internals/sound/sound_thread.h"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>

namespace
{
constexpr float frame = 1.0f / 60.0f;
constexpr const char* loopSound = "sound/sfx/splashes/studio.ogg";

// A game of two empty locations; no splashes; auto-pause on in every build.
class GameState : public ::testing::Test
{
protected:
    void SetUp() override { start(); }

    // Builds the data folder afresh, so saves of an earlier start() are gone; restart() is the way
    // to keep them. The edition is pasted into the root configuration as text and must be a type
    // name the program knows.
    void start(const std::string& edition = "original")
    {
        // The running program works on files inside data_, so it has to end before emplace()
        // replaces that folder.
        harness_.reset();
        // The first list holds pairs of text to find and text to put in its place, the second
        // holds files by path with their content. After the first pair gameRoot() names
        // "testgame", the folder the second list fills. The helper script is there for the include
        // case of the script test.
        data_.emplace(RootTestData::Edits{{"<game_root_path src=\"scenes\"/>", "<game_root_path src=\"testgame\"/>"},
                                          {"<enable_auto_pause release=\"0\" final=\"1\"/>",
                                           "<enable_auto_pause release=\"1\" final=\"1\"/>"},
                                          {"<edition type=\"original\"/>", "<edition type=\"" + edition + "\"/>"}},
                      RootTestData::Edits{
                          {"splashes/splashes.xml", "<splashes/>"},
                          {"testgame/game_config.xml",
                           "<game_config playable=\"1\"><start_location src=\"room.loc\"/><pauseable/></game_config>"},
                          {"testgame/room.loc", "<location><sections/></location>"},
                          {"testgame/hall.loc", "<location><sections/></location>"},
                          {"testgame/scripts/helper.lua", "included = string.upper('yes')"}});
        startHarness();
    }

    // A second run on the same data and user folder.
    void restart()
    {
        // The old run must be destroyed before the new one opens the same store. data_ is left
        // alone, which is what carries the saves across.
        harness_.reset();
        startHarness();
    }

    void startHarness()
    {
        // The user folder lies inside the data folder, so it lasts exactly as long as data_ does.
        harness_.emplace(GameHarness::Options{data_->path(), {}, data_->path() / "home"});
        harness_->step(frame, 3);
        ASSERT_NE(findGame(), nullptr);
        Serializer& serializer = harness_->root().getSerializer();
        std::optional<std::uint32_t> profile = serializer.findProfile("tester");
        // A first run has no such profile and adds it; after restart() the stored one is found and
        // its archives are visible again.
        if (!profile)
            profile = serializer.addProfile("tester");
        ASSERT_TRUE(profile);
        ASSERT_TRUE(serializer.switchToProfile(*profile));
    }

    FsmStates::Game* findGame() const
    {
        // Null when the state is not active, which startHarness() checks before a test goes on to
        // use game().
        return dynamic_cast<FsmStates::Game*>(
            harness_->root().getFsm().findActiveState(&FsmStates::Game::getStateDescriptor()));
    }
    // Dereferences without a check, so it may be called only while the game state is active.
    FsmStates::Game& game() const { return *findGame(); }
    // As the configuration names them.
    std::string gameRoot() const { return harness_->root().getConfig().gameRootPath_; }
    std::string menuGameRoot() const { return harness_->root().getConfig().mainMenuGameRootPath_; }

    // Closes the menu, whose pause would hide the game's own.
    void closeMenu()
    {
        // The event alone is not enough: the frames after it let the menu go and its pause with
        // it, which the assertion then confirms.
        harness_->root().getFsm().processEvent(FsmStates::MenuStates::Events::Close());
        harness_->step(frame, 2);
        ASSERT_FALSE(game().isPaused());
    }

    void setWindowActive(bool active)
    {
        harness_->pushWindowEvent(active ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST);
        // The root takes up the change of focus with a delay, so this steps until it has, for at
        // most 40 steps of 0.1 s, that is 4 s of game time. The short step after the check gives
        // the states a frame to react to the new value.
        for (int i = 0; i < 40 && harness_->root().isActive() != active; ++i)
            harness_->step(0.1f);
        ASSERT_EQ(harness_->root().isActive(), active);
        harness_->step(frame);
    }
    Serializer& serializer() const { return harness_->root().getSerializer(); }
    GameHarness& harness() { return *harness_; }

    // Runs the reset chain to its end.
    void reset(const std::string& root, bool newGame)
    {
        // resetGame() only posts the request; the four frames carry it out. A failed assertion in
        // here leaves this helper but not the calling test, so the test's later checks may fail as
        // well.
        game().resetGame(root, newGame);
        harness_->step(frame, 4);
        // The locations load on their own threads; a save skips those not loaded yet.
        Harness::stepCountingIdleFrames(
            harness_->root(), [&] { return harness_->step(frame); },
            [&] { return !Harness::loadingInBackground(harness_->root()); }, 1);
        ASSERT_TRUE(game().hasModel());
        ASSERT_EQ(game().getModel().getRootPath(), root);
    }

    // Restarts on the XML profile store, whose values carry their type: a
    // value of another type does not read.
    void useXmlStore()
    {
        // The stream is a temporary, so the file is closed at the end of this statement, before
        // the next run looks for it. It already lists "tester", so startHarness() finds that
        // profile instead of adding one.
        std::ofstream(serializer().getFilePath().parent_path() / "profiles.dat")
            << "<profiles current=\"tester\"><profile name=\"tester\"/></profiles>";
        restart();
        ASSERT_EQ(serializer().getFilePath().filename(), "profiles.dat");
    }

    bool hasArchive(const std::string& name) const { return serializer().getLoadArchive(name) != nullptr; }

    // The value is a plain number where the game would write its whole record. That makes it a
    // marker: reading the same number back proves that the game has not written the archive since.
    void writeArchive(const std::string& name, std::int32_t version, std::int32_t value)
    {
        SerializeArchivePtr arc = serializer().getSaveArchive(name, version);
        *arc % value;
    }

    // Asks both sound threads, since the handle does not tell which one holds the stream. False
    // means either that the stream plays or that neither thread has it, so tests that expect false
    // also check elsewhere that the sound was started.
    bool streamPaused(const std::string& name) const
    {
        const SoundStreamHandle stream = game().findLoopedSound(name);
        bool paused = false;
        const auto read = [&](const SoundStream& held) { paused = held.isPaused(); };
        FsmStates::RootBase& root = harness_->root();
        return (root.getSoundFxThread().useSound(stream, read) || root.getSoundEnvThread().useSound(stream, read)) &&
               paused;
    }

    // Declared before harness_ so that it is destroyed after it: the program ends while its files
    // still exist.
    std::optional<RootTestData> data_;
    std::optional<GameHarness> harness_;
};

TEST_F(GameState, SaveGameWritesTheArchiveSet)
{
    reset(gameRoot(), true);
    ASSERT_TRUE(game().isGameInitialized());
    game().saveGame();

    struct Expected
    {
        std::string name;
        std::int32_t version;
    };
    // Both locations are expected although the player never entered "hall". This relies on reset()
    // having waited for the background loading.
    const Expected expected[] = {
        {"last_played_edition", 0}, {gameRoot(), 1792}, {"room", 32}, {"hall", 32}, {"looped_sounds", 0}};
    for (const Expected& archive : expected)
    {
        SCOPED_TRACE(archive.name);
        SerializeArchivePtr arc = serializer().getLoadArchive(archive.name);
        ASSERT_TRUE(arc);
        EXPECT_EQ(arc->getVersion(), archive.version);
    }
    // Release version 0: no update archive.
    EXPECT_FALSE(hasArchive("update_1"));
    EXPECT_TRUE(game().isLoadGamePossible());
    // Starts at a value no case expects, so a read that leaves it untouched cannot pass for
    // edition 0.
    std::int32_t edition = -1;
    *serializer().getLoadArchive("last_played_edition") % edition;
    EXPECT_EQ(edition, 0);
}

TEST_F(GameState, TheMainMenuGameIsNeverSavedAndLoadsFromItsFiles)
{
    reset(menuGameRoot(), false);
    EXPECT_TRUE(game().isMainMenuGameLoaded());
    // Succeeds with no archive in the store, as the two checks at the end confirm.
    EXPECT_TRUE(game().loadGame());
    game().saveGame();
    EXPECT_FALSE(hasArchive(menuGameRoot()));
    EXPECT_FALSE(hasArchive("last_played_edition"));
}

TEST_F(GameState, TheEditionCheck)
{
    // The damaged row stores a single byte where a 32-bit number is expected, and this store
    // refuses such a read.
    useXmlStore();
    struct Case
    {
        const char* name;
        std::optional<std::int32_t> stored; // none: no "last_played_edition"
        bool damaged;                       // the archive holds no number
        bool compatible;
        // The expected out flag. It tells two refusals apart: "other" and "unreadable" are both
        // incompatible, but only the latter sets it.
        bool unreadable;
    };
    const Case cases[] = {
        {"absent", std::nullopt, false, true, false},
        {"same", 0, false, true, false},
        {"other", 2, false, false, false},
        {"unreadable", 0, true, false, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The rows share one store, so the record of the row before has to go first.
        serializer().deleteArchive("last_played_edition");
        writeArchive(gameRoot(), 1792, 0);
        if (c.damaged)
        {
            std::uint8_t byte = 0;
            *serializer().getSaveArchive("last_played_edition", 0) % byte;
        }
        else if (c.stored)
            writeArchive("last_played_edition", 0, *c.stored);
        // The damaged row has a stored value of 0 just for this check: the number is not written,
        // but an archive must exist.
        ASSERT_EQ(hasArchive("last_played_edition"), c.stored.has_value());
        ASSERT_TRUE(game().isLoadGamePossible());
        // Begins as the opposite of what is expected, so the call has to write the flag in both
        // directions. For "same" it starts true and must come back false.
        bool unreadable = !c.unreadable;
        EXPECT_EQ(game().isSaveCompatibleWithCurrentEdition(&unreadable), c.compatible);
        EXPECT_EQ(unreadable, c.unreadable);
    }
}

TEST_F(GameState, ASaveOfAnotherEditionIsNotOverwritten)
{
    reset(gameRoot(), true);
    // The running game is edition 0 and the record below says 2. A save that went ahead would
    // replace 12345 with the game's own record.
    writeArchive(gameRoot(), 1792, 12345);
    writeArchive("last_played_edition", 0, 2);
    game().saveGame();
    std::int32_t kept = 0;
    *serializer().getLoadArchive(gameRoot()) % kept;
    EXPECT_EQ(kept, 12345);
}

TEST_F(GameState, TheSavedUpdateCountStopsAtTheFirstGap)
{
    EXPECT_EQ(game().getSavedUpdateCount(), 0u);
    writeArchive("update_1", 0, 1);
    // With 1 and 3 stored the count is 1, because 2 is missing; once 2 is added the run 1, 2, 3 is
    // whole and the count jumps to 3.
    writeArchive("update_3", 0, 3);
    EXPECT_EQ(game().getSavedUpdateCount(), 1u);
    EXPECT_FALSE(game().isSaveCompatibleWithCurrentReleaseVersion());
    writeArchive("update_2", 0, 2);
    EXPECT_EQ(game().getSavedUpdateCount(), 3u);
}

TEST_F(GameState, EndGameDeletesTheSaveAndQuitNoLongerSaves)
{
    reset(gameRoot(), true);
    game().saveGame();
    ASSERT_TRUE(hasArchive(gameRoot()));
    EXPECT_FALSE(game().isGameCompleted());

    // Drops the lines of the earlier save, so that the count below covers the end of the game
    // alone.
    harness().log().clear();
    harness().root().getFsm().processEvent(GameEvents::EndGame());
    EXPECT_TRUE(game().isEndGame());
    EXPECT_TRUE(game().isGameCompleted());
    // One write of the store: a kill cannot leave the save gone without the mark.
    EXPECT_EQ(harness().log().count("copying \""), 1u) << testing::PrintToString(harness().log().lines());
    for (const std::string& name : {gameRoot(), std::string("room"), std::string("hall"), std::string("looped_sounds")})
        EXPECT_FALSE(hasArchive(name)) << name;

    // Quit saves a game in progress, as the next test shows; after the end it must not bring the
    // deleted archive back.
    harness().root().getFsm().processEvent(FsmEvents::Quit());
    EXPECT_FALSE(hasArchive(gameRoot()));
}

TEST_F(GameState, QuitSavesAndASecondRunContinues)
{
    reset(gameRoot(), true);
    // Set in the model and nowhere in the data files, so the second run can know it only through
    // the save made on quitting.
    game().getModel().setVariable("answer", Gamecore::VariableVal(42.0f));
    harness().root().requestQuit();
    harness().step(frame);
    restart();
    ASSERT_TRUE(game().isLoadGamePossible());
    reset(gameRoot(), false);
    EXPECT_TRUE(game().isGameInitialized());
    const std::optional<Gamecore::VariableVal> answer = game().getModel().getVariable("answer");
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->getNumber(), 42.0f);
}

TEST_F(GameState, ANewGameDeletesTheSaveBeforeItStarts)
{
    reset(gameRoot(), true);
    game().getModel().setVariable("answer", Gamecore::VariableVal(1.0f));
    game().saveGame();
    writeArchive("update_1", 0, 1);
    ASSERT_TRUE(hasArchive(gameRoot()));

    // The same root again, but as a new game: the main archive, the update archive and the
    // variable of the old model must all be gone.
    reset(gameRoot(), true);
    // The game left was saved, then the new game discarded the save.
    EXPECT_FALSE(hasArchive(gameRoot()));
    EXPECT_FALSE(hasArchive("update_1"));
    EXPECT_FALSE(game().getModel().getVariable("answer"));
}

TEST_F(GameState, TheResetChainRunsOneStepADispatch)
{
    reset(gameRoot(), true);
    // Kept for comparing addresses only; the model behind it is replaced by the step below and
    // must not be used through this pointer afterwards.
    Gamecore::Model* before = &game().getModel();
    game().resetGame(gameRoot(), true);
    EXPECT_EQ(&game().getModel(), before) << "the reset is posted";
    // A frame's update dispatch runs step 0, the following dummy dispatch step 1.
    harness().step(frame);
    EXPECT_NE(&game().getModel(), before);
    EXPECT_TRUE(game().isGameInitialized());
}

TEST_F(GameState, AMissingOrDamagedSaveGivesTheGameUpAndTouchesNothing)
{
    struct Case
    {
        const char* name;
        bool damaged; // a main archive that does not read, else none
    };
    for (const Case c : {Case{"missing", false}, Case{"damaged", true}})
    {
        SCOPED_TRACE(c.name);
        // Each case starts from the main-menu game, which is never saved, so leaving it cannot
        // overwrite the planted archives.
        reset(menuGameRoot(), true);
        writeArchive("room", 32, 1234);
        if (c.damaged)
            writeArchive(gameRoot(), 1792, 5678);
        harness().log().clear();
        game().resetGame(gameRoot(), false);
        harness().step(frame, 6);
        // The log must name the failed check exactly when there is no save. For "missing" damaged
        // is false, so the text has to be there; for "damaged" the archive exists, the check
        // passes, and the text must be absent.
        EXPECT_TRUE(harness().log().contains("isLoadGamePossible()") != c.damaged);
        // The chain went back to the main-menu game.
        ASSERT_TRUE(game().hasModel());
        EXPECT_TRUE(game().isMainMenuGameLoaded());
        std::int32_t kept = 0;
        *serializer().getLoadArchive("room") % kept;
        EXPECT_EQ(kept, 1234);
        EXPECT_EQ(hasArchive(gameRoot()), c.damaged);
        if (c.damaged)
        {
            *serializer().getLoadArchive(gameRoot()) % kept;
            EXPECT_EQ(kept, 5678);
        }
        serializer().deleteArchive(gameRoot());
    }
}

TEST_F(GameState, AFailedBackgroundLoadLeavesTheLastGoodSave)
{
    reset(gameRoot(), true);
    game().getModel().setVariable("answer", Gamecore::VariableVal(7.0f));
    game().saveGame();
    // Stands in for a loader that failed: loading is stopped first, then the model is marked by
    // hand. Within the next frames the game drops this model for the main-menu game, and it must
    // do so without saving over the archive that holds 7.
    game().getModel().stopLoadLocations(true);
    game().getModel().markLoadingFailed();
    harness().step(frame, 6);
    EXPECT_TRUE(game().isMainMenuGameLoaded());
    // The good save still loads.
    reset(gameRoot(), false);
    ASSERT_TRUE(game().isGameInitialized());
    EXPECT_FALSE(game().getModel().isLoadingFailed());
    const std::optional<Gamecore::VariableVal> answer = game().getModel().getVariable("answer");
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->getNumber(), 7.0f);
}

TEST_F(GameState, ScriptsHaveThreeOfLuasLibrariesAndNoWayPastTheVirtualFiles)
{
    struct Case
    {
        const char* name;
        const char* source;
        bool fails;
    };
    // In the first row ".." binds tighter than "==", so 'aa' joined with 1 is compared with 'aa1'.
    // In the include row the helper sets a global to string.upper('yes'), so 'YES' proves that the
    // file ran and shares its globals with the caller. The failing rows use names that are nil
    // here, which raises an error in Lua.
    const Case cases[] = {
        {"base, string and math", "assert(string.rep('a', 2) .. math.floor(1.5) == 'aa1')", false},
        {"no table", "table.concat({'a'})", true},
        {"include through the virtual file system", "include('/testgame/scripts/helper.lua') assert(included == 'YES')",
         false},
        {"no io", "io.open('/etc/passwd')", true},
        {"no os", "os.execute('true')", true},
        {"no dofile", "dofile('/etc/passwd')", true},
        {"no loadfile", "loadfile('/etc/passwd')", true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        harness().log().clear();
        game().getScriptContext().executeLuaScriptFromString(c.source);
        // A script error is recognised by the chunk name in the log, hence the clearing before
        // each row. A false assert() would show in the same way, so the rows that should pass also
        // check their results.
        EXPECT_EQ(harness().log().contains("<from_string>"), c.fails);
    }
}

TEST_F(GameState, LoopedSoundsRefuseADuplicateNameOnEitherThread)
{
    EXPECT_TRUE(game().playLoopedSound(loopSound, "wind", false, 0.0f));
    // Differs from the call above in its third argument, yet the name is still taken: names are
    // shared across both kinds of looped sound.
    EXPECT_FALSE(game().playLoopedSound(loopSound, "wind", true, 0.0f));
    EXPECT_TRUE(harness().log().contains("another looped sound with the same name (\"wind\")"));
    EXPECT_TRUE(game().hasLoopedSound("wind"));
    EXPECT_FALSE(game().playLoopedSound("sound/none.ogg", "rain", true, 0.0f));
    EXPECT_TRUE(game().stopLoopedSound("wind", 0.0f));
    // The first stop frees the name at once, with no frame between, so the second finds nothing to
    // stop.
    EXPECT_FALSE(game().stopLoopedSound("wind", 0.0f));
    EXPECT_FALSE(game().hasLoopedSound("wind"));
}

TEST_F(GameState, PauseEdgesPauseAndResumeLoopedSounds)
{
    reset(gameRoot(), true);
    closeMenu();
    ASSERT_TRUE(game().playLoopedSound(loopSound, "wind", false, 0.0f));
    EXPECT_FALSE(streamPaused("wind"));

    // The second event is refused with a log line and is not counted, which is why a single
    // Unpause further down ends the pause.
    harness().root().getFsm().processEvent(GameEvents::Pause());
    harness().root().getFsm().processEvent(GameEvents::Pause());
    EXPECT_TRUE(harness().log().contains("!paused_"));
    EXPECT_FALSE(streamPaused("wind")) << "the edge comes with the next update";
    harness().step(frame);
    EXPECT_TRUE(game().isPaused());
    EXPECT_TRUE(streamPaused("wind"));

    // No frame is stepped before the check: a sound started while the game is paused has to begin
    // paused, because the edge that pauses running sounds has already passed.
    ASSERT_TRUE(game().playLoopedSound(loopSound, "rain", true, 0.0f));
    EXPECT_TRUE(streamPaused("rain")) << "started during the pause";

    harness().root().getFsm().processEvent(GameEvents::Unpause());
    harness().step(frame);
    EXPECT_FALSE(game().isPaused());
    EXPECT_FALSE(streamPaused("wind"));
    EXPECT_FALSE(streamPaused("rain"));
}

// This world's loading screen never ends (its game has no location), so the
// pause menu the loss asks for waits for it and is dropped when the window
// comes back: the auto-pause alone holds the game meanwhile.
TEST_F(GameState, LosingTheWindowPausesWithAutoPause)
{
    reset(gameRoot(), true);
    closeMenu();
    // The case depends on the loading screen still being up; without it the pause menu could open
    // and hold the game after the window returns.
    ASSERT_TRUE(game().isLoading());
    ASSERT_TRUE(game().playLoopedSound(loopSound, "wind", false, 0.0f));
    setWindowActive(false);
    EXPECT_TRUE(game().isPaused());
    EXPECT_TRUE(streamPaused("wind"));
    setWindowActive(true);
    // One frame more than setWindowActive() already steps, so that a pause menu still waiting
    // would have had its chance to open.
    harness_->step(frame);
    EXPECT_FALSE(game().isPaused()) << "no pause menu opened over the loading screen";
    EXPECT_FALSE(streamPaused("wind"));
}

TEST_F(GameState, LoopedSoundsComeBackFromTheSaveHeld)
{
    reset(gameRoot(), true);
    // One sound of each kind, so that the save has to bring back both.
    ASSERT_TRUE(game().playLoopedSound(loopSound, "wind", false, 0.0f));
    ASSERT_TRUE(game().playLoopedSound(loopSound, "sea", true, 0.0f));
    // The reset saves them, stops them, and the load brings them back.
    reset(gameRoot(), false);
    EXPECT_TRUE(game().hasLoopedSound("wind"));
    EXPECT_TRUE(game().hasLoopedSound("sea"));
    EXPECT_TRUE(streamPaused("sea"));
}
}
