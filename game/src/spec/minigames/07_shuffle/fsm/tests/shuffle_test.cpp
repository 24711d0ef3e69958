// The shuffle in a fixture section of the running game: figures dragged by
// the mouse, the hint and the skip.
#include "game/src/fsm/location/puzzles/tests/attic_safe.h"
#include "game/src/fsm/location/puzzles/tests/fixture_minigame.h"
#include "game/src/fsm/location/tests/location_play.h"
#include "game/src/spec/minigames/07_shuffle/fsm/fsm_pz07.h"
#include "game/src/spec/minigames/07_shuffle/gamecore/gamecore_pz07.h"

#include "engine/internals/engine/scene_object2d.h"
#include "game/src/fsm/game_events.h"

#include <SDL.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace ShuffleStateTests
{
using FsmStates::LocationStates::Puzzles::Shuffle::Puzzle;
using Gamecore::Puzzles::Shuffle::FigurePos;
using LocationPlay::active;
using LocationPlay::frame;
using MinigameTest::FixtureMinigame;
using MinigameTest::FixtureMinigameData;
using Strings = std::vector<std::string>;

namespace
{
// Reads a shipped resource whole, in binary so that no byte is altered. A file that cannot be
// opened gives an empty string.
std::string fileText(const std::string& path)
{
    std::ifstream file(std::filesystem::path(ORB_GAME_DATA_DIR) / "resources" / path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

// Cells of 64 on a field of 4 by 2 at (100, 100). The key (two cells) belongs
// at (2, 0); a stone stands at (3, 1) and a bar of two at (0, 1).
std::string shuffleConfig()
{
    // Figures are numbered in the order listed here, so the tests know the key as 0, the stone as
    // 1 and the bar as 2. The key's way along the top row is free, from cells 0 and 1 to cells 2
    // and 3, while the bar fills the two cells below its start. Only the key has a name, and only
    // it has a solution.
    return "<config><scripts><on_enter src=''/><on_exit src=''/><on_finish src=''/><on_help src=''/></scripts>"
           "<skip allow_after_seconds='10'/><after_solved_idle_time value='0.5'/><extra_resource_dependencies>"
           "<dir src='/sound/sfx/minigames/pz07_shuffle'/></extra_resource_dependencies>"
           "<field><position x='100' y='100' z='0'/><cell_size width='64' height='64'/>"
           "<cells data='{....}{....}'/></field><figure_types>"
           "<type name='key'><cells data='{xx}'/><texture src='resources/key.png'/><hint_offset x='64' y='32'/></type>"
           "<type name='stone'><cells data='{x}'/><texture src='resources/stone.png'/>"
           "<shadow src='resources/stone.png'/><hint_offset x='5' y='6'/></type>"
           "<type name='bar'><cells data='{xx}'/><texture src='resources/key.png'/><hint_offset x='0' y='0'/></type>"
           "</figure_types><figures z='1' fade_delay='0.1' fade_duration='0.2'>"
           "<figure type='key' name='key'><placement x='0' y='0'/></figure>"
           "<figure type='stone'><placement x='3' y='1'/></figure>"
           "<figure type='bar'><placement x='0' y='1'/></figure></figures>"
           "<solutions><solution figure_name='key'><placement x='2' y='0'/></solution></solutions></config>";
}

FixtureMinigame shuffleFixture()
{
    // The scene supplies back_open, which the tests expect hidden until the puzzle is finished.
    FixtureMinigame fixture{"shuffle",
                            shuffleConfig(),
                            "<scene><object2d name='back_open'><texture src='/scenes/attic/safe.png'/>"
                            "<position x='700' y='500' z='-1'/></object2d></scene>",
                            {}};
    // One real picture serves for every texture in the config, since the tests look at positions
    // and states and not at the image.
    const std::string picture = fileText("menu/button_normal.png");
    fixture.files["minigames/fixture/resources/key.png"] = picture;
    fixture.files["minigames/fixture/resources/stone.png"] = picture;
    // Long enough to be still playing when a test on a busy machine looks.
    const std::string tone = MinigameTest::secondsLongSound();
    // The names must match the ones given to played(), which adds the folder in front and expects
    // the extension to be left off.
    for (const char* sound : {"sfx_incrustation_part_take", "sfx_incrustation_part_put", "sfx_incrustation_part_moving",
                              "sfx_incrustation_part_right", "sfx_incrustation_win"})
        fixture.files["sound/sfx/minigames/pz07_shuffle/" + std::string(sound) + ".ogg"] = tone;
    return fixture;
}

const FixtureMinigameData& fixtureData()
{
    // Built on the first call and then shared by every test in the process, so a test must not
    // rely on changing it.
    static const FixtureMinigameData data(shuffleFixture());
    return data;
}

// Each test gets its own harness, already inside the fixture minigame when its body starts. The
// helpers look the puzzle and the model up afresh on every call and keep no pointer between
// frames.
class ShuffleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        MinigameTest::enterFixtureMinigame(game_);
        // A fatal assertion inside the helper only leaves the helper. Without this line SetUp
        // would go on with a game that never reached the minigame.
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_NE(puzzle(), nullptr);
        // The probe's list is reached through a static call, so lines from entering, or from an
        // earlier test, would otherwise be counted by tests that expect a remark or a hint exactly
        // once.
        MinigameTest::HudProbe::seen().clear();
    }

    Puzzle* puzzle() const { return active<Puzzle>(game_); }
    Gamecore::Puzzles::Shuffle::Model& model() const
    {
        // The cast is unchecked and holds because the fixture names the shuffle as its minigame.
        return static_cast<Gamecore::Puzzles::Shuffle::Model&>(MinigameTest::fixtureModel(game_));
    }

    bool played(const std::string& sound) const
    {
        // This asks what is playing now, not what has ever played, so it has to be called soon
        // after the action that starts the sound.
        const Strings sounds = MinigameTest::soundsPlaying(game_);
        return std::find(sounds.begin(), sounds.end(), "/sound/sfx/minigames/pz07_shuffle/" + sound) != sounds.end();
    }

    // Mutable so that the const helpers above can still pass the harness on as a non-const object.
    mutable GameHarness game_{fixtureData().options()};
};

TEST_F(ShuffleTest, TheFiguresStandOnTheirCellsUnderTheFieldsCorner)
{
    // The objects come in the order of the config's figures. The stone at (3, 1) is expected at x
    // = 100 + 3 * 64 = 292 and the bar at (0, 1) at y = 100 + 64 = 164.
    const std::vector<SceneObject2d*>& figures = puzzle()->getFigureObjects();
    ASSERT_EQ(figures.size(), 3u);
    EXPECT_EQ(figures[1]->getWorldPosition().x, 100.0f + 3 * 64.0f);
    EXPECT_EQ(figures[2]->getWorldPosition().y, 100.0f + 64.0f);
    EXPECT_EQ(figures[1]->getChildren().size(), 1u) << "the stone's shadow";
    ASSERT_NE(puzzle()->getBackOpen(), nullptr);
    EXPECT_FALSE(puzzle()->getBackOpen()->isEnabled());
    EXPECT_EQ(puzzle()->getParticleNode(), nullptr) << "the machine is off";
    EXPECT_EQ(Harness::errors(game_), "");
}

TEST_F(ShuffleTest, TheMouseDragsTheKeyCellByCellOntoItsPlace)
{
    // The point lies 10 pixels inside the key's first cell. The pointer is moved there and a frame
    // is run before the press, so that the press finds it already over the figure.
    game_.pushMouseMove(110, 110);
    game_.step(frame);
    game_.pushButton(true, SDL_BUTTON_LEFT, 110, 110);
    game_.step(frame);
    EXPECT_TRUE(played("sfx_incrustation_part_take"));
    // Steps of 10 pixels stay well below the cell size of 64, so the key is led through the cell
    // between and not thrown over it. The last move is to x = 230, and the release at 238 is
    // exactly two cells right of the press.
    for (int x = 120; x <= 110 + 2 * 64; x += 10)
    {
        game_.pushMouseMove(x, 110, SDL_BUTTON_LMASK);
        game_.step(frame);
    }
    game_.step(frame, 10);
    game_.pushButton(false, SDL_BUTTON_LEFT, 238, 110);
    game_.step(frame);
    EXPECT_EQ(model().figurePositions_[0], FigurePos(2, 0));
    EXPECT_TRUE(played("sfx_incrustation_part_right"));
    EXPECT_TRUE(model().isSolved());
    // Solved is already true once the key stands on its cell, but finished is a separate, later
    // state, so the game is stepped until it comes. The object behind is looked at only then.
    ASSERT_TRUE(LocationPlay::stepUntil(
        game_, [&] { return model().isFinished(); }, 120));
    EXPECT_TRUE(puzzle()->getBackOpen()->isEnabled());
}

TEST_F(ShuffleTest, TheCursorShowsTheFiguresAndTheHeldOne)
{
    // The stone's point is 10 pixels inside cell (3, 1), and the empty cell is the one straight
    // above it, (3, 0). The field ends at x = 356 and y = 228, so (600, 400) is clear of it.
    const MinigameTest::CursorAt cases[] = {
        {"the key", 110, 110, "interact"},
        {"the stone", 100 + 3 * 64 + 10, 174, "interact"},
        {"an empty cell", 100 + 3 * 64 + 10, 110, "idle"},
        {"off the field", 600, 400, "idle"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MinigameTest::cursorShownAt(game_, c.x, c.y), c.cursor) << c.place;
    // The loop left the cursor off the field, so the press names its own point on the key. The
    // next look passes the held button along, as a drag would.
    game_.pushButton(true, SDL_BUTTON_LEFT, 110, 110);
    game_.step(frame);
    EXPECT_EQ(MinigameTest::cursorShownAt(game_, 112, 110, SDL_BUTTON_LMASK), "holding");
}

// The bar below the key stops it going down: a remark says why, once a drag.
TEST_F(ShuffleTest, ADragAgainstAFigureIsRemarkedOn)
{
    const std::string remark = "ShowReactiveTooltip game/minigames/shuffle/reactives/blocked";
    game_.pushMouseMove(110, 110);
    game_.step(frame);
    game_.pushButton(true, SDL_BUTTON_LEFT, 110, 110);
    game_.step(frame);
    // The pointer goes 90 pixels down, more than one cell, in five moves. Several of them push
    // against the bar, so a count of one shows that the remark is not repeated within a drag.
    for (int y = 120; y <= 200; y += 20)
    {
        game_.pushMouseMove(110, y, SDL_BUTTON_LMASK);
        game_.step(frame);
    }
    game_.pushButton(false, SDL_BUTTON_LEFT, 110, 200);
    game_.step(frame, 2);
    // The key has not left its cell, although the pointer ended in the row below.
    EXPECT_EQ(model().figurePositions_[0], FigurePos(0, 0));
    EXPECT_EQ(MinigameTest::HudProbe::timesSeen(remark), 1u);
}

TEST_F(ShuffleTest, AHintTakesTheBarOffAndASkipFadesTheRestAway)
{
    Harness::post(game_, HudEvents::HintRequested());
    game_.step(frame);
    const Strings& seen = MinigameTest::HudProbe::seen();
    // The bar's corner is at (100, 164) and its hint offset is (0, 0), so the effect is expected
    // at the corner itself.
    EXPECT_EQ(std::count(seen.begin(), seen.end(), "PlayHintVfx 2 at 100,164"), 1);
    EXPECT_EQ(std::count(seen.begin(), seen.end(), "NotifyHintUsed"), 1);
    // The hint took off figure 2, the bar, which no solution names.
    EXPECT_EQ(model().disabledFigures_, (std::vector<std::int32_t>{2}));

    // The skip now meets a figure that is already off. It moves the key to its solution and takes
    // off the stone, the one figure left without a solution.
    Harness::post(game_, GameEvents::SkipMinigame());
    game_.step(frame);
    EXPECT_TRUE(model().isSolved());
    // The figures' objects are checked only after the finish, which leaves time for the fade of
    // 0.1 seconds' delay and 0.2 seconds' duration set in the config.
    ASSERT_TRUE(LocationPlay::stepUntil(
        game_, [&] { return model().isFinished(); }, 120));
    const std::vector<SceneObject2d*>& figures = puzzle()->getFigureObjects();
    // The key's object has followed the model to cell (2, 0), at x = 100 + 2 * 64 = 228, and stays
    // visible, while the stone's object is switched off.
    EXPECT_EQ(figures[0]->getWorldPosition().x, 100.0f + 2 * 64.0f);
    EXPECT_TRUE(figures[0]->isEnabled());
    EXPECT_FALSE(figures[1]->isEnabled());
}
}
}
