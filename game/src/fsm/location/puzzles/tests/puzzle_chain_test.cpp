// The chain every mini-game runs, on a board built on the shared states alone
// and entered in a fixture section of the running game.
#include "game/src/fsm/game_events.h"
#include "game/src/fsm/location/puzzles/puzzle_desc_base.h"
#include "game/src/fsm/location/puzzles/tests/attic_safe.h"
#include "game/src/fsm/location/puzzles/tests/chain_board.h"
#include "game/src/fsm/location/puzzles/tests/fixture_minigame.h"
#include "game/src/fsm/location/tests/location_play.h"
#include "game/src/gamecore/tests/test_puzzle.h"

#include "game/src/gamecore/puzzle_config.h"
#include "game/src/gamecore/puzzle_desc_base.h"
#include "game/src/gamecore/puzzle_model.h"

#include "fini/region_desc.h"
#include "fini/state_desc.h"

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

// The finish script raises an error with this text, so the number of times it stands in the log is
// the number of times the script ran.
const char* const finishMark = "fixture on_finish ran";
const std::string configPath = "/minigames/fixture/config.xml";

// The dial is the position a reset model starts from: configText("7") puts the board at 7. Both
// arguments go into the XML unescaped, so they must hold no quotes or markup.
std::string configText(const std::string& dial, const std::string& idleTime = "0.5")
{
    return "<config><scripts><on_enter src=''/><on_exit src=''/><on_finish src='on_finish.lua'/>"
           "<on_help src=''/></scripts><skip allow_after_seconds='10'/><after_solved_idle_time value='" +
           idleTime + "'/><extra_resource_dependencies/><dial value='" + dial + "'/></config>";
}

// The knob placed at 300,300 is what the clicks and cursor queries at 350,350 hit. Resource paths
// of the added files are relative, hence the substr(1) that drops the leading slash of the sound's
// name.
FixtureMinigame chainFixture()
{
    return {ChainBoard::registryId,
            configText("3"),
            "<scene><object2d name='knob'><texture src='/scenes/attic/safe.png'/>"
            "<position x='300' y='300' z='-1'/></object2d></scene>",
            {{"minigames/fixture/on_finish.lua", std::string("error(\"") + finishMark + "\")\n"},
             // The reward started while the game is entered is still heard after it.
             {std::string(ChainBoard::rewardSound).substr(1), MinigameTest::secondsLongSound()}}};
}

// Built at the first call and shared by every game of this file. A test that rewrites one of its
// files on disk has to put the old text back for the tests after it.
const FixtureMinigameData& fixtureData()
{
    static const FixtureMinigameData data(chainFixture());
    return data;
}

// The cast is unchecked: it relies on the fixture being registered under ChainBoard::registryId
// with a TestPuzzleModel behind it.
GamecoreTest::TestPuzzleModel& model(GameHarness& game)
{
    return static_cast<GamecoreTest::TestPuzzleModel&>(MinigameTest::fixtureModel(game));
}

// Each test gets a game of its own, but the board's variant and journal are static and outlive it.
// The variant is put back after each test and the journal is emptied on each entry, so no test
// sees another's.
class PuzzleChainTest : public ::testing::Test
{
protected:
    // GoogleTest calls this after a failed assertion too, and before the fixture object is
    // destroyed, so the last game shuts down under the default variant.
    void TearDown() override { ChainBoard::variant() = {}; }

    // Enters the fixture section, letting setUp arrange the model before the chain looks at it;
    // without setUp the model stays as the configuration made it. The variant must be chosen
    // before this call, since Init already routes by it.
    void enter(const std::function<void(GamecoreTest::TestPuzzleModel&)>& setUp = {})
    {
        // Emptied before the entry and not after, so that the journal begins with "Puzzle", the
        // board's own construction.
        ChainBoard::journal().clear();
        MinigameTest::enterFixtureMinigame(game(), [&](Gamecore::PuzzleModel& entered) {
            if (setUp)
                setUp(static_cast<GamecoreTest::TestPuzzleModel&>(entered));
        });
        // A fatal failure leaves only this helper. A test that cannot go on without the board has
        // to ask HasFatalFailure() itself after the call.
        ASSERT_FALSE(HasFatalFailure());
        MinigameTest::HudProbe::seen().clear();
    }

    // Looks for the whole line anywhere in the journal, so "Solved" is not met by "SolvedIdle",
    // but a line noted earlier satisfies it at once. Clear the journal first to wait for a second
    // occurrence.
    bool stepUntilJournalHas(const std::string& line, int frames = 100)
    {
        return LocationPlay::stepUntil(
            game(), [&] { return std::count(journal().begin(), journal().end(), line) > 0; }, frames);
    }

    // The cursor the section answers over the board's object.
    std::optional<CrcString> cursorOverKnob()
    {
        // Stays empty if no state answers, which a comparison with "idle" or "interact" then
        // reports.
        std::optional<CrcString> cursor;
        game().root().getFsm().processEvent(LocationEvents::UpdateCursor(350, 350, &cursor));
        return cursor;
    }

    // Clicks the board's only object.
    void clickKnob()
    {
        // Press and release each get a frame of their own, so a click also moves the game on by
        // two frames.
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
        // The assignment below would build the new game before destroying the old one; the reset
        // keeps the two from living at the same time.
        harness_.reset();
        harness_ = std::make_unique<GameHarness>(fixtureData().options());
    }

    // Made with the fixture, so a test that plays a single game needs no restart().
    std::unique_ptr<GameHarness> harness_ = std::make_unique<GameHarness>(fixtureData().options());
};

using ChainBoard::SolvedInput;
using ChainBoard::Variant;
using FinishedTest = ChainBoard::PuzzleInit::FinishedTest;
using ModelSetUp = std::function<void(GamecoreTest::TestPuzzleModel&)>;

// Position 0 is the solved one, so 2 with the finished flag set is a model on which the two
// questions disagree. It shows which of them Init asks first.
const ModelSetUp finishedUnsolved = [](auto& m) {
    m.position = 2;
    m.setFinished(true);
};
// Solved but not finished, with nothing left to wait: the chain still passes through SolvedIdle,
// and finishes the model there.
const ModelSetUp solvedPauseOver = [](auto& m) {
    m.position = 0;
    m.setAfterSolvedIdleTime(0.0f);
};
// Solved and finished, as after a completed game: the finish script must not run a second time.
const ModelSetUp finishedSolved = [](auto& m) {
    m.position = 0;
    m.finish();
};

// The ways a game may go on from Init, from saved models: where it goes,
// whether the model finishes (once) and the finish script runs.
TEST_F(PuzzleChainTest, InitRoutesBySolvedAndFinishedInTheGamesOrderOrByItsOwnRules)
{
    // Two rows traced: position 2 with the finished flag is not solved, so with the default order
    // Init goes to Active, while BeforeSolved sees the flag first and goes to Solved. In neither
    // does the script run, because nothing finishes the model anew.
    const struct
    {
        const char* name;
        std::function<void(Variant&)> choose;
        ModelSetUp setUp;
        Strings states;
        std::size_t finishRuns;
    } cases[] = {
        {"asked after solved, a finished model that is not solved plays again",
         {},
         finishedUnsolved,
         {"Puzzle", "Init", "Active"},
         0},
        {"asked first, it rests",
         [](auto& v) { v.finishedTest = FinishedTest::BeforeSolved; },
         finishedUnsolved,
         {"Puzzle", "Init", "Solved"},
         0},
        {"asked first, a solved model that has not finished pauses and finishes",
         [](auto& v) { v.finishedTest = FinishedTest::BeforeSolved; },
         solvedPauseOver,
         {"Puzzle", "Init", "SolvedIdle", "Solved"},
         1},
        {"never asked, a finished model passes the pause without finishing again",
         [](auto& v) { v.finishedTest = FinishedTest::Never; },
         finishedSolved,
         {"Puzzle", "Init", "SolvedIdle", "Solved"},
         0},
        {"never asked, an unsolved one plays",
         [](auto& v) { v.finishedTest = FinishedTest::Never; },
         finishedUnsolved,
         {"Puzzle", "Init", "Active"},
         0},
        {"the game's own state for a solved model that has not finished",
         [](auto& v) { v.ownRouting = true; },
         solvedPauseOver,
         {"Puzzle", "Init", "Active", "Reward"},
         0},
        {"the game's own rules leave a finished model to the chain",
         [](auto& v) { v.ownRouting = true; },
         finishedSolved,
         {"Puzzle", "Init", "Solved"},
         0},
        {"an event of the resting state's own",
         [](auto& v) { v.solvedEvent = true; },
         finishedSolved,
         {"Puzzle", "Init", "Solved", "Solved's own event"},
         0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The old game ends while its own variant is still set; only then is the variant emptied
        // and chosen again for this row, ahead of the entry.
        restart();
        ChainBoard::variant() = {};
        if (c.choose)
            c.choose(ChainBoard::variant());
        enter(c.setUp);
        ASSERT_FALSE(HasFatalFailure());
        // More frames than the routes need, and the whole journal is compared, so a state entered
        // once too often fails the row as well.
        game().step(frame, 10);
        EXPECT_EQ(journal(), c.states);
        EXPECT_EQ(finishRuns(), c.finishRuns);
    }
}

// What follows a skip: Init again, the skipped model shown first, Init with
// parameters, or an event of the game's that rebuilds its whole state; each
// way ends finished, once.
TEST_F(PuzzleChainTest, ASkipGoesOnByTheGamesOwnPath)
{
    // In the GameEvent row the board's state is destroyed and built again ("~Puzzle", "Puzzle"),
    // after which the chain starts at Init like the others. The model outlives that, which is why
    // it is found solved.
    const struct
    {
        Variant::Skip skip;
        Strings afterSkip;
    } cases[] = {
        {Variant::Skip::ToInit, {"Init", "SolvedIdle", "Solved"}},
        {Variant::Skip::ShownFirst, {"the scene shows the skipped model", "Init", "SolvedIdle", "Solved"}},
        {Variant::Skip::InitParameters, {"Init", "with the skip's parameters", "SolvedIdle", "Solved"}},
        {Variant::Skip::GameEvent, {"rebuilt", "~Puzzle", "Puzzle", "Init", "SolvedIdle", "Solved"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(int(c.skip));
        restart();
        ChainBoard::variant() = {};
        ChainBoard::variant().skip = c.skip;
        enter();
        // The skip is posted from a play state, so the board has to have reached Active first.
        ASSERT_TRUE(stepUntilJournalHas("Active"));
        // Leaves only what the skip itself brings about for the comparison.
        ChainBoard::journal().clear();
        Harness::post(game(), GameEvents::SkipMinigame());
        game().step(frame, 20);
        // Whichever path follows, play is ended first; the row adds the rest.
        Strings expected{"play ended for the skip"};
        expected.insert(expected.end(), c.afterSkip.begin(), c.afterSkip.end());
        EXPECT_EQ(journal(), expected);
        EXPECT_TRUE(model(game()).isFinished());
        // One run on every path: neither going through Init again nor rebuilding the state
        // finishes the model twice.
        EXPECT_EQ(finishRuns(), 1u);
    }
}

// The scene is refreshed once the model has finished and its script has run,
// from a saved remaining time as from none left; never for a model that was
// already finished.
TEST_F(PuzzleChainTest, TheSceneShowsTheFinishedModelOnceThePauseIsOver)
{
    // The refresh stands between SolvedIdle and Solved, so the journal proves its order as well as
    // its presence. The third row never asks about finished, so it passes the pause too, yet
    // finishes nothing and shows no refresh.
    const struct
    {
        const char* name;
        FinishedTest finishedTest;
        ModelSetUp setUp;
        Strings states;
    } cases[] = {
        {"a saved remaining time",
         FinishedTest::AfterSolved,
         [](auto& m) {
             m.position = 0;
             m.setAfterSolvedIdleTime(0.3f);
         },
         {"Puzzle", "Init", "SolvedIdle", "the scene shows the finished model", "Solved"}},
        {"none left",
         FinishedTest::AfterSolved,
         solvedPauseOver,
         {"Puzzle", "Init", "SolvedIdle", "the scene shows the finished model", "Solved"}},
        {"already finished", FinishedTest::Never, finishedSolved, {"Puzzle", "Init", "SolvedIdle", "Solved"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        restart();
        ChainBoard::variant() = {};
        ChainBoard::variant().finishedTest = c.finishedTest;
        ChainBoard::variant().refreshAfterFinish = true;
        enter(c.setUp);
        ASSERT_FALSE(HasFatalFailure());
        // Has to be long enough for the 0.3 of the first row to run out.
        game().step(frame, 40);
        EXPECT_EQ(journal(), c.states);
        // A pause that has run out is kept as exactly zero, not as a small negative remainder, so
        // the comparison can be exact.
        EXPECT_EQ(model(game()).getAfterSolvedIdleTime(), 0.0f);
    }
}

// The solved states hold the cursor and the mouse, let the mouse through to
// the game's objects, or leave both to the game's own reactions.
TEST_F(PuzzleChainTest, TheSolvedStatesTakeOrLeaveThePlayersInput)
{
    // Held and MousePassedOn both answer the cursor themselves with "idle"; only PassedOn lets the
    // board's own "interact" through. The mouse and the cursor are therefore checked separately.
    const struct
    {
        SolvedInput input;
        bool clickReachesTheGame;
        CrcString cursor;
    } inputs[] = {
        {SolvedInput::Held, false, CrcString("idle")},
        {SolvedInput::MousePassedOn, true, CrcString("idle")},
        {SolvedInput::PassedOn, true, CrcString("interact")},
    };
    // The 30 left in the pause keep the board in SolvedIdle for the whole case, so a click cannot
    // fall into Solved instead.
    const struct
    {
        const char* name;
        ModelSetUp setUp;
        const char* state;
        const char* click;
    } places[] = {
        {"the pause",
         [](auto& m) {
             m.position = 0;
             m.setAfterSolvedIdleTime(30.0f);
         },
         "SolvedIdle", "knob clicked in the pause"},
        {"the rest", finishedSolved, "Solved", "knob clicked at rest"},
    };
    // Two places by three kinds of input: six games, each entered afresh.
    for (const auto& place : places)
        for (const auto& c : inputs)
        {
            SCOPED_TRACE(std::string(place.name) + " " + std::to_string(int(c.input)));
            restart();
            ChainBoard::variant() = {};
            // Both solved states get the same setting, so the row's place alone decides which of
            // them is tested.
            ChainBoard::variant().solvedIdleInput = c.input;
            ChainBoard::variant().solvedInput = c.input;
            enter(place.setUp);
            ASSERT_TRUE(stepUntilJournalHas(place.state));
            clickKnob();
            EXPECT_EQ(std::count(journal().begin(), journal().end(), place.click), c.clickReachesTheGame ? 1 : 0);
            EXPECT_EQ(cursorOverKnob(), c.cursor);
            // The last note is either the click or the state's own entry. That also shows that the
            // click did not move the chain on.
            EXPECT_EQ(journal().back(), c.clickReachesTheGame ? place.click : place.state);
        }
}

// Setup runs under the game's prefix; a lookup that fails ends it there and
// the game plays on.
TEST_F(PuzzleChainTest, SetupRunsUnderItsPrefixAndAMissingNodeEndsItQuietly)
{
    // First the complete setup, for comparison: its opening and closing messages both carry the
    // prefix.
    enter();
    ASSERT_TRUE(stepUntilJournalHas("Active"));
    EXPECT_TRUE(game().log().contains("ChainBoard::Puzzle::setup() : looking up the board's nodes"));
    EXPECT_TRUE(game().log().contains("ChainBoard::Puzzle::setup() : every node found"));

    restart();
    // Set after the restart and before the entry, where setup reads it. The fixture's TearDown
    // takes it back.
    ChainBoard::variant().setupMissesANode = true;
    enter();
    ASSERT_TRUE(stepUntilJournalHas("Active"));
    // The helper's own prefix follows that of setup, so the message tells both which game was
    // being set up and which lookup failed.
    EXPECT_TRUE(game().log().contains(
        "ChainBoard::Puzzle::setup() : Helpers::getSceneNodeChecked() : scene node \"no_such_node\" not found"));
    EXPECT_FALSE(game().log().contains("every node found"));
    // The board is still playable to the end: a click solves it although setup stopped early.
    clickKnob();
    EXPECT_TRUE(stepUntilJournalHas("Solved"));
}

// A hint flight posted by a play state carries the game's value and extra
// time, and comes back to that state on arrival; once the state is left
// nothing comes back.
TEST_F(PuzzleChainTest, AHintComesBackToThePlayStateThatAskedForIt)
{
    enter();
    ASSERT_TRUE(stepUntilJournalHas("Active"));
    // enter() empties only the list of seen events, so the flight times have to be emptied here.
    MinigameTest::HudProbe::flightExtraTimes().clear();
    Harness::post(game(), HudEvents::HintRequested());
    game().step(frame);
    // The flight starts first and the use is reported after it; the target is the point the clicks
    // aim at, over the knob.
    EXPECT_EQ(MinigameTest::HudProbe::hintsSeen(), (Strings{"PlayHintVfx 7 at 350,350", "NotifyHintUsed"}));
    EXPECT_EQ(MinigameTest::HudProbe::flightExtraTimes(), std::vector<float>{ChainBoard::hintExtraTime});
    // A flight takes longer than the default 100 frames may allow, hence the larger limit.
    EXPECT_TRUE(stepUntilJournalHas("hint 7 arrived", 600));

    restart();
    enter();
    ASSERT_TRUE(stepUntilJournalHas("Active"));
    Harness::post(game(), HudEvents::HintRequested());
    game().step(frame);
    // The skip leaves the play state while the hint is still on its way.
    Harness::post(game(), GameEvents::SkipMinigame());
    // As many frames as the first half grants for the arrival, so the missing note means that the
    // flight was dropped and not that it is late.
    game().step(frame, 600);
    EXPECT_EQ(std::count(journal().begin(), journal().end(), "hint 7 arrived"), 0);
    EXPECT_EQ(journal().back(), "Solved");
}

// Entering and playing from each saved arrangement: the states visited, the
// reward sound, the finish script and the finished flag.
TEST_F(PuzzleChainTest, EachArrangementRunsTheChainFromItsOwnPlace)
{
    // What the player does after the entry. One click is enough to solve the fresh board.
    enum class Play
    {
        Nothing,
        Click,
        Skip
    };
    // Only a model that finishes during the run gives the reward and runs the script; the row that
    // enters already finished rests silently. A negative remaining time is no obstacle: once
    // solved by play, that board goes through the pause and ends at zero like the rest.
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
        {"saved during the pause",
         [](auto& m) {
             m.position = 0;
             m.setAfterSolvedIdleTime(0.4f);
         },
         Play::Nothing,
         {"Puzzle", "Init", "SolvedIdle", "Solved"},
         true,
         1},
        {"pause already over",
         [](auto& m) {
             m.position = 0;
             m.setAfterSolvedIdleTime(0.0f);
         },
         Play::Nothing,
         {"Puzzle", "Init", "SolvedIdle", "Solved"},
         true,
         1},
        {"pause negative",
         [](auto& m) { m.setAfterSolvedIdleTime(-1.0f); },
         Play::Click,
         {"Puzzle", "Init", "Active", "SolvedIdle", "Solved"},
         true,
         1},
        {"finished",
         [](auto& m) {
             m.position = 0;
             m.finish();
         },
         Play::Nothing,
         {"Puzzle", "Init", "Solved"},
         false,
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
        // Asked before the first step, because a reward started on entry or by the click may
        // already be playing, and then after each frame. The result says whether it was heard at
        // any moment, not whether it still plays at the end.
        bool rewarded = rewardPlaying();
        // Enough frames for the configured 0.5 pause to pass and the chain to come to rest.
        for (int i = 0; i < 20; ++i)
        {
            game().step(frame);
            rewarded = rewarded || rewardPlaying();
        }
        EXPECT_EQ(journal(), c.states);
        EXPECT_EQ(rewarded, c.rewarded);
        // Resting in Solved and being finished go together, also in the row saved as finished,
        // where the script does not run. That is why the flag is not derived from finishRuns.
        const bool reachesSolved = c.states.back() == "Solved";
        EXPECT_EQ(finishRuns(), c.finishRuns);
        EXPECT_EQ(model(game()).isFinished(), reachesSolved);
        if (c.finishRuns)
            EXPECT_EQ(model(game()).getAfterSolvedIdleTime(), 0.0f);
    }
}

TEST_F(PuzzleChainTest, ThePlayerCanNeitherPlayNorLeaveDuringThePause)
{
    // A pause of 30 outlasts the test, so each check below is made inside it.
    enter([](auto& m) {
        m.position = 0;
        m.setAfterSolvedIdleTime(30.0f);
    });
    ASSERT_TRUE(stepUntilJournalHas("SolvedIdle"));
    // The refusal is asked of the running Gameplay state, the one that decides whether the current
    // section may be left.
    EXPECT_FALSE(LocationPlay::active<FsmStates::Gameplay>(game())->queryExitCurrentSection());
    std::optional<CrcString> cursor;
    game().root().getFsm().processEvent(LocationEvents::UpdateCursor(350, 350, &cursor));
    EXPECT_EQ(cursor, CrcString("idle"));
    // Nothing is finished early: the script waits for the end of the pause.
    EXPECT_EQ(finishRuns(), 0u);
}

// A changed configuration rebuilds a shown game from its first state on a
// freshly reset model; a failed one does so only when the model no longer fits.
TEST_F(PuzzleChainTest, AReloadUnderTheShownGameRestartsItFromInit)
{
    enter([](auto& m) { m.checksRecord = true; });
    ASSERT_TRUE(stepUntilJournalHas("Active"));
    // The file on disk that the running game reads its configuration from, in the folder shared
    // through fixtureData().
    const std::filesystem::path file = fixtureData().options().dataFolder / "resources/minigames/fixture/config.xml";
    // The temporary stream is closed at the end of its statement, so the text is complete on disk
    // before resourceChanged() has it read. The journal is emptied in between to hold only what
    // the reload causes.
    const auto reload = [&](const std::string& text) {
        std::ofstream(file) << text;
        ChainBoard::journal().clear();
        model(game()).getConfig().resourceChanged(configPath);
        game().step(frame, 3);
    };

    // The model takes the new dial, 7, and the board is destroyed and rebuilt around it. The reset
    // position is not solved, so the chain ends in Active.
    reload(configText("7"));
    EXPECT_EQ(journal(), (Strings{"~Puzzle", "Puzzle", "Init", "Active"}));
    EXPECT_EQ(model(game()).position, 7);

    // Still fits the emptied settings: the game goes on as it was.
    model(game()).position = 0;
    // The element is never closed, so the text does not parse and the reload fails.
    reload("<config>");
    EXPECT_EQ(journal(), Strings{});

    // Position 4 does not fit the emptied settings. The model is reset and the board rebuilt, and
    // since the reset board counts as solved, Init leads to SolvedIdle and not to Active.
    model(game()).position = 4;
    reload("<config>");
    EXPECT_EQ(journal(), (Strings{"~Puzzle", "Puzzle", "Init", "SolvedIdle"}));
    EXPECT_TRUE(game().log().contains("does not fit its configuration: reset"));
    // Later games are built from the same data folder and would otherwise start from the broken
    // text.
    std::ofstream(file) << configText("3");
}

// The model exists from the start of the game, without its section having been entered. The file
// is unchanged here: the notice alone brings the position back from 1 to the configured dial, 3,
// and the empty journal shows that no state of the board was built for it.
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

// Of the defaults registered into a region the last is its initial child; the
// other children keep the order of their registrations.
TEST(PuzzleStateRegistration, TheLastDefaultChildRegisteredIsTheInitialOne)
{
    // Active has index 0 and Init index 1, yet Init is the initial state: the index does not tell
    // where a region starts.
    const Fini::RegionDesc& puzzleRegion = ChainBoard::Puzzle::getStateDescriptor().getRegion(0);
    ASSERT_EQ(puzzleRegion.getNumStates(), 4u);
    EXPECT_EQ(puzzleRegion.getState(0), &ChainBoard::Active::getStateDescriptor());
    EXPECT_EQ(puzzleRegion.getState(1), &ChainBoard::Init::getStateDescriptor());
    EXPECT_EQ(puzzleRegion.getInitialState(), &ChainBoard::Init::getStateDescriptor());
    const Fini::RegionDesc& activeRegion = ChainBoard::Active::getStateDescriptor().getRegion(0);
    EXPECT_EQ(activeRegion.getInitialState(), &ChainBoard::Idle::getStateDescriptor());
}

TEST(PuzzleStateRegistration, TheRegistrationBuiltLastIsFound)
{
    const Gamecore::PuzzleDescBase& board = *Gamecore::PuzzleDescBase::find(ChainBoard::registryId);
    const FsmStates::LocationStates::PuzzleDescBase* shipped = FsmStates::LocationStates::PuzzleDescBase::find(board);
    // Without an earlier registration the last comparison would hold for two null pointers and
    // prove nothing.
    ASSERT_NE(shipped, nullptr);
    {
        const FsmStates::LocationStates::PuzzleDesc<ChainBoard::Puzzle> standIn(board);
        EXPECT_EQ(FsmStates::LocationStates::PuzzleDescBase::find(board), &standIn);
    }
    EXPECT_EQ(FsmStates::LocationStates::PuzzleDescBase::find(board), shipped);
}
}
