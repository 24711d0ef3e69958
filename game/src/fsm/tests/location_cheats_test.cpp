// The cheat words in the running game: a copy of the sample data with a
// cheat file of the test's own, whose scripts leave a mark in the log.
#include "game/src/fsm/fsm_location_cheats.h"
#include "game/src/fsm/location/tests/location_play.h"

#include "engine/internals/logger/logger.h"
#include "engine/internals/logger/testing/temporary_folder.h"
#include "engine/externals/rs/resource_update_notifier.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace
{
namespace fs = std::filesystem;
using LocationPlay::active;

// Each word's script raises an error naming the word: the runner logs it.
constexpr const char* markScripts = R"(
function openup() error("cheat openup ran") end
function shards() error("cheat shards ran") end
function allshards() error("cheat allshards ran") end
function ab() error("cheat ab ran") end
function bc() error("cheat bc ran") end
function gate() error("cheat gate ran") end
function gates() error("cheat gates ran") end
function later() error("cheat later ran") end
)";

// "shards" before "allshards": the earlier word wins when both end the tail.
constexpr const char* cheatFile = R"(<cheats>
  <cheat word="OpenUp" script="marks.lua#openup"/>
  <cheat word="shards" script="marks.lua#shards"/>
  <cheat word="allshards" script="/cheats/marks.lua#allshards"/>
  <cheat word="ab" script="marks.lua#ab"/>
  <cheat word="bc" script="marks.lua#bc"/>
  <cheat word="gate" script="marks.lua#gate"/>
  <cheat word="gates" script="marks.lua#gates"/>
</cheats>)";

// The words marks() searches for; a script added to markScripts must be listed here too, or its
// run goes unnoticed. "later" has a script but no entry in cheatFile, so it can fire only after a
// test writes another cheat file.
const std::vector<std::string> allWords{"openup", "shards", "allshards", "ab", "bc", "gate", "gates", "later"};

// The tests share one copied data folder, so what one writes there is still present for the next.
// SetUp() puts the cheat files back before each test, which keeps the tests independent of their
// order.
class LocationCheatsTest : public ::testing::Test
{
protected:
    static fs::path cheatsFolder() { return data().path() / "resources" / "cheats"; }

    // Replaces the whole file. The stream is a temporary, closed at the end of the statement, so
    // the text is on disk before a caller sends a change notification.
    static void writeCheatFile(const std::string& text) { std::ofstream(cheatsFolder() / "cheats.xml") << text; }

    void SetUp() override
    {
        fs::create_directories(cheatsFolder());
        std::ofstream(cheatsFolder() / "marks.lua") << markScripts;
        writeCheatFile(cheatFile);
    }

    // A fatal failure inside a helper doesn't end the test that called it, so callers check
    // HasFatalFailure() before they use the game.
    std::unique_ptr<GameHarness> startGame(std::vector<std::string> words)
    {
        auto game =
            std::make_unique<GameHarness>(GameHarness::Options{.dataFolder = data().path(), .words = std::move(words)});
        LocationPlay::enterNewGame(*game);
        return game;
    }

    // Gives the words in the order their errors were logged, with repeats kept. The spaces around
    // the word matter: "cheat gates ran" doesn't contain "cheat gate ran", nor does "cheat
    // allshards ran" contain "cheat shards ran".
    static std::vector<std::string> marks(GameHarness& game)
    {
        std::vector<std::string> ran;
        for (const std::string& line : game.log().messagesAtLevel(LogLevel::Error))
            for (const std::string& word : allWords)
                if (line.find("cheat " + word + " ran") != std::string::npos)
                    ran.push_back(word);
        return ran;
    }

    // The text is queued first and handled in the one step that follows, so callers can read the
    // log as soon as this returns.
    static void type(GameHarness& game, const std::string& text)
    {
        game.pushText(text.c_str());
        game.step(Harness::frame);
    }

private:
    static const TemporaryFolder& data()
    {
        static const TemporaryFolder folder;
        // fs::copy returns nothing, so the comma expression supplies the true that initialises the
        // static. That makes the copy run once per process, on the first call, after the folder
        // exists.
        static const bool copied = (fs::copy(fs::path(ORB_GAME_DATA_DIR) / "resources", folder.path() / "resources",
                                             fs::copy_options::recursive),
                                    true);
        (void)copied;
        return folder;
    }
};

// An empty fired list means that the typed text must run no script.
struct TypedCase
{
    const char* typed;
    std::vector<std::string> fired;
};

TEST_F(LocationCheatsTest, TypedWordsRunTheirScripts)
{
    const auto game = startGame({"/dev"});
    ASSERT_FALSE(HasFatalFailure());
    const auto* cheats = active<FsmStates::LocationCheats>(*game);
    ASSERT_NE(cheats, nullptr);
    EXPECT_EQ(cheats->getCheatWords().getWords().size(), 7u);
    // Read once per location entered: the main menu's, then the yard.
    EXPECT_EQ(game->log().count("FsmStates::LocationCheats: conflicting words found! \"gate\" and \"gates\""),
              game->log().count("LocationBase constructor"));

    // Each case starts after characters that end no word and fill the tail.
    const TypedCase cases[] = {
        {"openup", {"openup"}}, {"OPENup", {"openup"}},    {"xyzopenupxyz", {"openup"}},
        {"openu", {}},          {"allshards", {"shards"}}, {"abc", {"ab"}},
        {"bc", {"bc"}},         {"gates", {"gate"}},       {"open up", {}},
    };
    // "abc" runs only "ab": the b it used no longer counts towards "bc", though "bc" typed alone
    // does fire. Likewise "gates" fires "gate" at its e, and the s left over completes nothing.
    for (const TypedCase& c : cases)
    {
        type(*game, "..........");
        game->log().clear();
        type(*game, c.typed);
        EXPECT_EQ(marks(*game), c.fired) << "typed \"" << c.typed << "\"";
        // The longest word, "allshards", has 9 letters, so at most 8 earlier characters can matter
        // to the next one typed.
        EXPECT_LT(active<FsmStates::LocationCheats>(*game)->getTyped().size(), 9u) << "the tail keeps what can fire";
    }
}

TEST_F(LocationCheatsTest, AChangedFileIsReadAgainWhenTheResourceSystemTellsOfIt)
{
    const auto game = startGame({"/dev"});
    ASSERT_FALSE(HasFatalFailure());
    writeCheatFile(R"(<cheats><cheat word="later" script="marks.lua#later"/></cheats>)");
    game->log().clear();
    // No step follows before the log is checked, so the reload has to happen within this call.
    Rs::ResourceUpdateNotifier::instance().notifyChanged("/cheats/cheats.xml");
    EXPECT_TRUE(game->log().contains("FsmStates::LocationCheats: \"/cheats/cheats.xml\" has changed, reloading!"));

    // "openup" was in the replaced file only, so its silence shows that the old words are dropped,
    // not added to.
    type(*game, "openup later");
    EXPECT_EQ(marks(*game), std::vector<std::string>{"later"});

    // A broken file leaves the words read before its fault.
    writeCheatFile(R"(<cheats><cheat word="openup" script="marks.lua#openup"/><cheat word="ab"/></cheats>)");
    Rs::ResourceUpdateNotifier::instance().notifyChanged("/cheats/cheats.xml");
    game->log().clear();
    // "ab" has no script in the new file and "later" is gone from it; "openup" stands before the
    // faulty entry and still runs.
    type(*game, "ab later openup");
    EXPECT_EQ(marks(*game), std::vector<std::string>{"openup"});
}

TEST_F(LocationCheatsTest, OutsideDevelopmentModeNothingIsReadOrRun)
{
    const auto game = startGame({});
    ASSERT_FALSE(HasFatalFailure());
    const auto* cheats = active<FsmStates::LocationCheats>(*game);
    ASSERT_NE(cheats, nullptr);
    EXPECT_TRUE(cheats->getCheatWords().getWords().empty());
    // A change notification must not bring the words in either; the last check covers the messages
    // of both reading and reloading.
    Rs::ResourceUpdateNotifier::instance().notifyChanged("/cheats/cheats.xml");
    type(*game, "openup");
    EXPECT_EQ(marks(*game), std::vector<std::string>{});
    EXPECT_FALSE(game->log().contains("LocationCheats"));
}

TEST_F(LocationCheatsTest, WithoutACheatFileTheLocationSaysSoOnceAndTypingDoesNothing)
{
    // Removed before the game starts, because the file is read on entering a location.
    fs::remove(cheatsFolder() / "cheats.xml");
    const auto game = startGame({"/dev"});
    ASSERT_FALSE(HasFatalFailure());
    // Once per location entered: the main menu's, then the yard.
    EXPECT_EQ(game->log().count("FsmStates::LocationCheats: could not open file \"/cheats/cheats.xml\""),
              game->log().count("LocationBase constructor"));
    game->log().clear();
    type(*game, "openup");
    // Compares every error since the clear, not just the marks, so a complaint about the missing
    // file on typing would fail too.
    EXPECT_EQ(game->log().messagesAtLevel(LogLevel::Error), std::vector<std::string>{});
}
}
