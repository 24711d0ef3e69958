// The chain every mini-game runs, on a board built on the shared states alone
// and entered in a fixture section of the running game.
#include "fsm/game_events.h"
#include "fsm/location/puzzles/puzzle_desc_base.h"
#include "fsm/location/puzzles/tests/attic_safe.h"
#include "fsm/location/puzzles/tests/chain_board.h"
#include "fsm/location/puzzles/tests/fixture_minigame.h"
#include "fsm/location/tests/location_play.h"
#include "gamecore/tests/test_puzzle.h"

#include "gamecore/puzzle_config.h"
#include "gamecore/puzzle_desc_base.h"
#include "gamecore/puzzle_model.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace
{
using LocationPlay::frame;
using MinigameTest::FixtureMinigame;
using MinigameTest::FixtureMinigameData;
using Strings = std::vector<std::string>;

const char* const finishMark = "fixture on_finish ran";
const std::string configPath = "/minigames/fixture/config.xml";

std::string configText(const std::string& dial, const std::string& idleTime = "0.5")
{
    return "<config><scripts><on_enter src=''/><on_exit src=''/><on_finish src='on_finish.lua'/>"
           "<on_help src=''/></scripts><skip allow_after_seconds='10'/><after_solved_idle_time value='" +
           idleTime + "'/><extra_resource_dependencies/><dial value='" + dial + "'/></config>";
}

FixtureMinigame chainFixture()
{
    return {ChainBoard::registryId, configText("3"),
            "<scene><object2d name='knob'><texture src='/scenes/attic/safe.png'/>"
            "<position x='300' y='300' z='-1'/></object2d></scene>",
            {{"minigames/fixture/on_finish.lua", std::string("error(\"") + finishMark + "\")\n"}}};
}

const FixtureMinigameData& fixtureData()
{
    static const FixtureMinigameData data(chainFixture());
    return data;
}

GamecoreTest::TestPuzzleModel& model(GameHarness& game)
{
    return static_cast<GamecoreTest::TestPuzzleModel&>(MinigameTest::fixtureModel(game));
}

class PuzzleChainTest : public ::testing::Test
{
protected:
    void enter(const std::function<void(GamecoreTest::TestPuzzleModel&)>& setUp = {})
    {
        ChainBoard::journal().clear();
        MinigameTest::enterFixtureMinigame(game(), [&](Gamecore::PuzzleModel& entered) {
            if (setUp)
                setUp(static_cast<GamecoreTest::TestPuzzleModel&>(entered));
        });
        ASSERT_FALSE(HasFatalFailure());
        MinigameTest::HudProbe::seen().clear();
    }

    bool stepUntilJournalHas(const std::string& line, int frames = 100)
    {
        return LocationPlay::stepUntil(
            game(), [&] { return std::count(journal().begin(), journal().end(), line) > 0; }, frames);
    }

    // Clicks the board's only object.
    void clickKnob()
    {
        game().pushButton(true, SDL_BUTTON_LEFT, 350, 350);
        game().step(frame);
        game().pushButton(false, SDL_BUTTON_LEFT, 350, 350);
        game().step(frame);
    }

    // What the journal noted after its first entry of the puzzle.
    static const Strings& journal() { return ChainBoard::journal(); }
    std::size_t finishRuns() { return game().log().count(finishMark); }
    bool rewardPlaying()
    {
        const Strings sounds = MinigameTest::soundsPlaying(game());
        return std::find(sounds.begin(), sounds.end(), ChainBoard::rewardSound) != sounds.end();
    }

    GameHarness& game() const { return *harness_; }

    // A new game for each case of a table: the previous one ends first.
    void restart()
    {
        harness_.reset();
        harness_ = std::make_unique<GameHarness>(fixtureData().options());
    }

    std::unique_ptr<GameHarness> harness_ = std::make_unique<GameHarness>(fixtureData().options());

};

// Entering and playing from each saved arrangement: the states visited, the
// reward sound, the finish script and the finished flag.
TEST_F(PuzzleChainTest, EachArrangementRunsTheChainFromItsOwnPlace)
{
    enum class Play { Nothing, Click, Skip };
    const struct
    {
        const char* name;
        std::function<void(GamecoreTest::TestPuzzleModel&)> setUp;
        Play play;
        Strings states;
        bool rewarded;
        std::size_t finishRuns;
    } cases[] = {
        {"fresh", {}, Play::Nothing, {"Puzzle", "Init", "Active"}, false, 0},
        {"solved by play", {}, Play::Click, {"Puzzle", "Init", "Active", "SolvedIdle", "Solved"}, true, 1},
        {"skipped during play",
         {},
         Play::Skip,
         {"Puzzle", "Init", "Active", "play ended for the skip", "Init", "SolvedIdle", "Solved"},
         true,
         1},
        {"saved during the pause", [](auto& m) { m.position = 0; m.setAfterSolvedIdleTime(0.4f); }, Play::Nothing,
         {"Puzzle", "Init", "SolvedIdle", "Solved"}, true, 1},
        {"pause already over", [](auto& m) { m.position = 0; m.setAfterSolvedIdleTime(0.0f); }, Play::Nothing,
         {"Puzzle", "Init", "SolvedIdle", "Solved"}, true, 1},
        {"pause negative", [](auto& m) { m.setAfterSolvedIdleTime(-1.0f); }, Play::Click,
         {"Puzzle", "Init", "Active", "SolvedIdle", "Solved"}, true, 1},
        {"finished", [](auto& m) { m.position = 0; m.finish(); }, Play::Nothing, {"Puzzle", "Init", "Solved"}, false,
         0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        restart();
        enter(c.setUp);
        ASSERT_FALSE(HasFatalFailure());
        if (c.play == Play::Click)
            clickKnob();
        else if (c.play == Play::Skip)
            Harness::post(game(), GameEvents::SkipMinigame());
        bool rewarded = rewardPlaying();
        for (int i = 0; i < 20; ++i)
        {
            game().step(frame);
            rewarded = rewarded || rewardPlaying();
        }
        EXPECT_EQ(journal(), c.states);
        EXPECT_EQ(rewarded, c.rewarded);
        const bool reachesSolved = c.states.back() == "Solved";
        EXPECT_EQ(finishRuns(), c.finishRuns);
        EXPECT_EQ(model(game()).isFinished(), reachesSolved);
        if (c.finishRuns)
            EXPECT_EQ(model(game()).getAfterSolvedIdleTime(), 0.0f);
    }
}

TEST_F(PuzzleChainTest, ThePlayerCanNeitherPlayNorLeaveDuringThePause)
{
    enter([](auto& m) {
        m.position = 0;
        m.setAfterSolvedIdleTime(30.0f);
    });
    ASSERT_TRUE(stepUntilJournalHas("SolvedIdle"));
    EXPECT_FALSE(LocationPlay::active<FsmStates::Gameplay>(game())->queryExitCurrentSection());
    std::optional<CrcString> cursor;
    game().root().getFsm().processEvent(LocationEvents::UpdateCursor(350, 350, &cursor));
    EXPECT_EQ(cursor, CrcString("idle"));
    EXPECT_EQ(finishRuns(), 0u);
}

// A changed configuration rebuilds a shown game from its first state on a
// freshly reset model; a failed one does so only when the model no longer fits.
TEST_F(PuzzleChainTest, AReloadUnderTheShownGameRestartsItFromInit)
{
    enter([](auto& m) { m.checksRecord = true; });
    ASSERT_TRUE(stepUntilJournalHas("Active"));
    const std::filesystem::path file = fixtureData().options().dataFolder / "resources/minigames/fixture/config.xml";
    const auto reload = [&](const std::string& text) {
        std::ofstream(file) << text;
        ChainBoard::journal().clear();
        model(game()).getConfig().resourceChanged(configPath);
        game().step(frame, 3);
    };

    reload(configText("7"));
    EXPECT_EQ(journal(), (Strings{"~Puzzle", "Puzzle", "Init", "Active"}));
    EXPECT_EQ(model(game()).position, 7);

    // Still fits the emptied settings: the game goes on as it was.
    model(game()).position = 0;
    reload("<config>");
    EXPECT_EQ(journal(), Strings{});

    model(game()).position = 4;
    reload("<config>");
    EXPECT_EQ(journal(), (Strings{"~Puzzle", "Puzzle", "Init", "SolvedIdle"}));
    EXPECT_TRUE(game().log().contains("does not fit its configuration: reset"));
    std::ofstream(file) << configText("3");
}

TEST_F(PuzzleChainTest, AReloadWhileTheGameIsNotShownOnlyResetsItsModel)
{
    LocationPlay::enterNewGame(game());
    ASSERT_FALSE(HasFatalFailure());
    LocationPlay::goToLocation(game(), "attic");
    ASSERT_FALSE(HasFatalFailure());
    ChainBoard::journal().clear();
    model(game()).position = 1;
    model(game()).getConfig().resourceChanged(configPath);
    game().step(frame, 3);
    EXPECT_EQ(model(game()).position, 3);
    EXPECT_EQ(journal(), Strings{});
}

TEST(PuzzleStateRegistration, TheRegistrationBuiltLastIsFound)
{
    const Gamecore::PuzzleDescBase& board = *Gamecore::PuzzleDescBase::find(ChainBoard::registryId);
    const FsmStates::LocationStates::PuzzleDescBase* shipped = FsmStates::LocationStates::PuzzleDescBase::find(board);
    ASSERT_NE(shipped, nullptr);
    {
        const FsmStates::LocationStates::PuzzleDesc<ChainBoard::Puzzle> standIn(board);
        EXPECT_EQ(FsmStates::LocationStates::PuzzleDescBase::find(board), &standIn);
    }
    EXPECT_EQ(FsmStates::LocationStates::PuzzleDescBase::find(board), shipped);
}
}
