// The mini-game steps on a board of the test's own in the attic's fixture
// section, reached by cheat words, which the program takes only under /dev.
#include "game/testing/player/opening_steps.h"
#include "game/testing/player/player.h"
#include "game/testing/player/tests/minigame_board.h"

#include "engine/internals/logger/testing/temporary_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

namespace
{
namespace fs = std::filesystem;
using PlayerTest::Board;
using Strings = std::vector<std::string>;

// The board shown, from the new game's yard.
const std::string atTheBoard = Player::newGameInTheOpenYard + "text toattic\n"
                                                              "wait section attic\n"
                                                              "text tofixture\n"
                                                              "wait section fixture\n"
                                                              "wait minigame state Active\n";
// Every line of atTheBoard ends in a newline, so the count plus one is the line of the first step
// a test adds, which the failure report names.
const int firstLineAfter = static_cast<int>(std::ranges::count(atTheBoard, '\n')) + 1;

Player::Outcome playAtTheBoard(const std::string& steps, int ceilingSeconds, const fs::path& folder)
{
    const fs::path file = folder / "board.steps";
    // The unnamed stream closes at the end of the statement, so the file is whole before play()
    // reads it.
    std::ofstream(file) << atTheBoard + steps;
    Player::Options options;
    options.frameTime = 0.1f;
    options.comparePictures = false;
    options.ceiling = std::chrono::seconds(ceilingSeconds);
    options.dataFolder = PlayerTest::boardData();
    options.output = folder / "output";
    // The journal outlives each board, so notes of an earlier run would otherwise show up in this
    // one.
    Board::journal().clear();
    return Player::play(file, options);
}

TEST(MinigameSteps, ClickDragAndMoveReachTheBoardsObjectsUntilItIsSolvedAndFinished)
{
    TemporaryFolder folder;
    // The first peg's middle is 140,140, so 30,-30 clicks 170,110, still inside it. The second's
    // is 340,140, and both points of the move lie at height 175, below the cap, which ends at 155,
    // so peg#2 is noted once. The slider's middle starts at 130,430; an offset of 200 takes it to
    // 330 and the left edge to 300, short of the 600 that solves, hence the wait for Active. The
    // drag to 640 then solves.
    const Player::Outcome outcome =
        playAtTheBoard("click node peg#2\n"     // its middle lies under the cap
                       "click node peg right\n" // the first of the name
                       "click node cap\n"
                       "click node peg 30,-30\n"   // near the first peg's corner
                       "move peg#2 -35,35 35,35\n" // beside the cap, twice over the same peg
                       "drag slider 100,0 200,0\n" // its middle follows the pointer
                       "wait minigame state Active\n"
                       "drag slider to 640 380\n"
                       "wait minigame solved\n"
                       "wait minigame state SolvedIdle\n"
                       "wait minigame finished\n"
                       "wait minigame state Solved\n",
                       60, folder.path());

    // Stops here with the report and the notes if a step failed. The drags add only their drops,
    // and "over slider" stands once because the pointer comes over nothing else between the two.
    ASSERT_TRUE(outcome.passed) << outcome.report << testing::PrintToString(Board::journal());
    // The board notes each object the pointer comes over on its way.
    EXPECT_EQ(Board::journal(), (Strings{"over peg#2", "click peg#2", "over peg#1", "right-click peg#1", "over cap",
                                         "click cap", "over peg#1", "click peg#1", "over peg#2", "over slider",
                                         "dropped slider at 300,400", "dropped slider at 640,380"}));
}

TEST(MinigameSteps, FailWithWhatTheBoardShows)
{
    // Offsets count from the named object's middle: 180,-30 from 140,140 gives 320,110, inside
    // peg#2 but left of the cap, and 300,300 from 340,140 gives 640,440, where nothing lies. The
    // slider asked for 800 is held at sliderMostX.
    const struct
    {
        const char* steps;
        Strings report;
    } cases[] = {
        {"click node knob\n",
         {"board.steps:" + std::to_string(firstLineAfter) +
              ": 'click node knob' failed: waited 5 s for the mini-game's 2D object 'knob' to take a click",
          "mini-game states: Board Active, solved: no, finished: no", "mini-game 2D objects:", " peg peg cap slider"}},
        {"click node peg#3\n", {"waited 5 s for the mini-game's 2D object 'peg#3' to take a click"}},
        {"click node peg 180,-30\n", {"'click node peg 180,-30' failed: the point 320,110 picks 'peg#2', not 'peg'"}},
        {"click node peg#2 300,300\n", {"the point 640,440 picks nothing, not 'peg#2'"}},
        {"drag slider to 800 400\n", {"the mini-game's 2D object 'slider' stopped at 700,400, not 800,400"}},
        {"wait minigame solved\n", {"waited 5 s for the mini-game to be solved"}},
        {"wait minigame state Solved\n", {"waited 5 s for the mini-game in the state 'Solved'"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.steps);
        TemporaryFolder folder;
        // The ceiling of 5 is the number in the fragments that say how long was waited.
        const Player::Outcome outcome = playAtTheBoard(c.steps, 5, folder.path());
        EXPECT_FALSE(outcome.passed);
        for (const std::string& fragment : c.report)
            EXPECT_NE(outcome.report.find(fragment), std::string::npos) << fragment << "\nin:\n" << outcome.report;
    }
}
}
