// The attic's safe in the running sample game: entered from the attic, skipped,
// finished after its idle time, resting open until the player leaves.
#include "game/src/fsm/game_base.h"
#include "game/src/fsm/location/empty.h"
#include "game/src/fsm/location/puzzles/tests/attic_safe.h"
#include "game/src/fsm/location/tests/location_play.h"
#include "game/src/fsm/location/transit_inactive.h"
#include "game/src/spec/minigames/18_simple_safe/fsm/fsm_pz18.h"

#include "game/src/gamecore/minigame.h"
#include "game/src/gamecore/model.h"
#include "game/src/gamecore/puzzle_model.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace
{
using FsmStates::LocationStates::Empty;
using FsmStates::LocationStates::Puzzles::SimpleSafe::Puzzle;
using FsmStates::LocationStates::Puzzles::SimpleSafe::Solved;
using LocationPlay::active;
using LocationPlay::frame;
using MinigameTest::HudProbe;

class SimpleSafeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        MinigameTest::enterAtticSafe(game_);
        ASSERT_FALSE(HasFatalFailure());
        HudProbe::seen().clear();
    }

    Gamecore::Model& gameModel() const { return LocationPlay::gameState(game_).getModel(); }
    std::size_t runs(const char* hook) { return MinigameTest::scriptRuns(game_, hook); }
    std::ptrdiff_t seen(const char* name) const
    {
        return std::count(HudProbe::seen().begin(), HudProbe::seen().end(), name);
    }

    GameHarness game_{MinigameTest::markedSafeGame()};
};

TEST_F(SimpleSafeTest, TheSkippedSafeFinishesAfterItsIdleTimeAndStaysOpenUntilThePlayerLeaves)
{
    Puzzle& safe = *active<Puzzle>(game_);
    ASSERT_NE(safe.getMinigameSection(), nullptr);
    EXPECT_EQ(safe.getMinigameSection()->getName(), "safe");
    Gamecore::PuzzleModel& model = *safe.getModel();
    EXPECT_EQ(runs("on_enter"), 1u);

    Harness::post(game_, GameEvents::HelpMinigame());
    game_.step(frame, 3);
    EXPECT_EQ(runs("on_help"), 1u);
    EXPECT_GT(model.getSkipProgress(), 0.0f);
    EXPECT_EQ(seen("ShowPuzzle"), 3);

    Harness::post(game_, GameEvents::SkipMinigame());
    game_.step(frame);
    EXPECT_TRUE(model.isSolved());
    EXPECT_FALSE(model.isFinished());

    // 1.5 s of idle time after solving, with the puzzle panel hidden.
    game_.step(frame, 12);
    EXPECT_EQ(seen("HidePuzzle"), 12);
    EXPECT_FALSE(model.isFinished());
    EXPECT_EQ(active<Puzzle>(game_), &safe);
    ASSERT_TRUE(LocationPlay::stepUntil(
        game_, [&] { return model.isFinished(); }, 5));
    EXPECT_EQ(model.getAfterSolvedIdleTime(), 0.0f);
    EXPECT_EQ(runs("on_finish"), 1u);

    // Open, the safe stays on screen until the player leaves it.
    game_.step(frame, 30);
    EXPECT_NE(active<Solved>(game_), nullptr);
    EXPECT_EQ(gameModel().getCurrentSectionName(), "safe");
    EXPECT_EQ(runs("on_exit"), 0u);
    Harness::post(game_, LocationEvents::ExitCurrentSection());
    // The transit back lasts until the attic has faded in; until then a new change is refused.
    ASSERT_TRUE(LocationPlay::stepUntil(
        game_,
        [&] {
            return active<Empty>(game_) != nullptr &&
                   active<FsmStates::LocationStates::TransitStates::Inactive>(game_) != nullptr;
        },
        30))
        << "back in the attic's main view";
    EXPECT_EQ(gameModel().getCurrentSectionName(), "attic");
    EXPECT_EQ(runs("on_exit"), 1u);

    // Entered again, the finished safe keeps its panel hidden and finishes no more.
    HudProbe::seen().clear();
    Harness::post(game_, LocationEvents::GotoSection("safe", false, false));
    ASSERT_TRUE(LocationPlay::stepUntil(game_, [&] { return active<Puzzle>(game_) != nullptr; }));
    game_.step(frame, 20);
    EXPECT_NE(active<Solved>(game_), nullptr);
    EXPECT_EQ(seen("ShowPuzzle"), 0);
    EXPECT_EQ(runs("on_enter"), 2u);
    EXPECT_EQ(runs("on_finish"), 1u);
    EXPECT_EQ(MinigameTest::errorsBesideScriptRuns(game_), "");
}
}
