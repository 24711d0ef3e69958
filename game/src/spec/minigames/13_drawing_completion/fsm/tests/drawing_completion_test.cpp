// The drawing completion played in a fixture section of the running game:
// strokes drawn and read back from the screen, the arm dragged and turned,
// the hint, the skip and the scene rebuilt from the model.
#include "game/src/fsm/location/puzzles/tests/attic_safe.h"
#include "game/src/fsm/location/puzzles/tests/fixture_minigame.h"
#include "game/src/fsm/location/tests/location_play.h"
#include "game/src/fsm/tests/dialog_steps.h"
#include "game/src/spec/minigames/13_drawing_completion/fsm/fsm_pz13.h"
#include "game/src/spec/minigames/13_drawing_completion/gamecore/gamecore_pz13.h"
#include "game/testing/colour_near.h"
#include "game/testing/loaders_held.h"

#include "engine/internals/engine/scene2d.h"
#include "engine/internals/engine/scene_node.h"
#include "engine/internals/engine/scene_object2d.h"
#include "game/src/gamecore/location_base.h"
#include "game/src/gamecore/section.h"
#include "game/src/localization/string_base.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace DrawingCompletionTest
{
namespace
{
namespace Drawing = FsmStates::LocationStates::Puzzles::DrawingCompletion;
using Gamecore::Puzzles::DrawingCompletion::Model;
using LocationPlay::frame;
using Strings = std::vector<std::string>;

constexpr const char* sounds = "sound/sfx/minigames/pz13_drawing_completion/";
constexpr std::uint32_t red = 0xffff0000u;
const std::string missedText = "ShowReactiveTooltip game/minigames/drawing_completion/reactives/stroke_draws_nothing";

std::string fileText(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The base knee at (100, 600), the ruler knee at (300, 400), bars of 200;
// every part a 4 by 4 white square. The pencil draws from x 320 to 600 and
// up to 50 above the level ruler; a stroke lies 10 above it, at y 390. The
// first line lies there, the second further up.
MinigameTest::FixtureMinigame drawingFixture()
{
    auto part = [](const char* name, const char* pivot, const char* position) {
        return std::string("<") + name + "><texture src='/common/white'/><pivot " + pivot + "/><position " + position +
               "/></" + name + ">";
    };
    const std::string config =
        "<config><scripts><on_enter src=''/><on_exit src=''/><on_finish src=''/><on_help src=''/></scripts>"
        "<skip allow_after_seconds='10'/><after_solved_idle_time value='0.3'/><extra_resource_dependencies>"
        "<dir src='/minigames/pz13_drawing_completion/resources'/>"
        "<dir src='/sound/sfx/minigames/pz13_drawing_completion'/></extra_resource_dependencies>"
        "<panel_board>" +
        part("base_knee", "x='2' y='2'", "x='100' y='600' z='3'") +
        part("center_knee", "x='2' y='2'", "x='0' y='0' z='3'") +
        part("ruler_knee", "x='2' y='2'", "x='300' y='400' z='3'") +
        part("base_connection", "x='0' y='2'", "x='0' y='0' z='2'") +
        part("ruler_connection", "x='0' y='2'", "x='0' y='0' z='2'") +
        part("ruler", "x='0' y='0'", "x='0' y='0' z='1'") +
        "</panel_board><lines z='0.5'>"
        "<line><start x='400' y='390'/><end x='550' y='390'/></line>"
        "<line><start x='400' y='290'/><end x='550' y='290'/></line>"
        "</lines><distance max='200'/><point_safe_radius value='10'/><drawing_distance min='20' max='300'/>"
        "<ruler limit_y='700' pencil_distance_min='0' pencil_distance_max='50' line_distance='2'/></config>";
    const std::filesystem::path data = std::filesystem::path(ORB_GAME_DATA_DIR) / "resources";
    std::map<std::string, std::string> files{
        {"minigames/pz13_drawing_completion/resources/line.png", fileText(data / "common/white.png")}};
    // Long enough to be still playing when a test on a busy machine looks.
    const std::string tone = MinigameTest::secondsLongSound();
    for (const char* name : {"sfx_ruler_take", "sfx_ruler_move", "sfx_ruler_placed", "sfx_ruler_rotate",
                             "sfx_ruler_win", "sfx_ruler_drawing_line", "sfx_ruler_right_line", "sfx_ruler_wrong_line"})
        files[sounds + std::string(name) + ".ogg"] = tone;
    return {"drawing_completion", config, "", files};
}

const MinigameTest::FixtureMinigameData& fixtureData()
{
    static const MinigameTest::FixtureMinigameData data(drawingFixture());
    return data;
}

// The same game whose configuration lacks its last element.
const MinigameTest::FixtureMinigameData& damagedFixtureData()
{
    static const MinigameTest::FixtureMinigameData data([] {
        MinigameTest::FixtureMinigame fixture = drawingFixture();
        const std::size_t ruler = fixture.config.find("<ruler ");
        fixture.config.erase(ruler, fixture.config.find("</config>") - ruler);
        return fixture;
    }());
    return data;
}

class DrawingCompletionTest : public ::testing::Test
{
protected:
    void enter(const std::function<void(Model&)>& setUp = {})
    {
        MinigameTest::enterFixtureMinigame(game(), [&](Gamecore::PuzzleModel& entered) {
            if (setUp)
                setUp(static_cast<Model&>(entered));
        });
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(LocationPlay::stepUntil(game(), [&] { return LocationPlay::active<Drawing::Active>(game()); }));
    }

    Model& model() const { return static_cast<Model&>(MinigameTest::fixtureModel(game())); }

    Gamecore::Section& section() const
    {
        return *LocationPlay::active<FsmStates::Location>(game())->getLocation()->getSection("fixture");
    }

    // The objects of that name in the section's scene, not on their way out.
    std::vector<const SceneNode*> objects(const char* name) const
    {
        const std::lock_guard lock(section().getViewLock());
        std::vector<const SceneNode*> found;
        for (const SceneNode& node : section().getScene()->getWorld().getChildren())
            if (node.getName() == CrcString(name) && !node.isMarkedForDestruction())
                found.push_back(&node);
        return found;
    }

    std::optional<CrcString> cursorAt(int x, int y) const
    {
        std::optional<CrcString> cursor;
        game().root().getFsm().processEvent(LocationEvents::UpdateCursor(x, y, &cursor));
        return cursor;
    }

    // A press at from, moves along to the given x, a release there.
    void stroke(int fromX, int y, int toX, bool release = true)
    {
        game().pushMouseMove(fromX, y);
        game().step(frame);
        ASSERT_EQ(cursorAt(fromX, y), CrcString("pencil"));
        game().pushButton(true, SDL_BUTTON_LEFT, fromX, y);
        game().step(frame);
        ASSERT_TRUE(LocationPlay::active<Drawing::Drawing>(game()));
        for (int x = fromX; x != toX;)
        {
            x += std::clamp(toX - x, -40, 40);
            game().pushMouseMove(x, y, SDL_BUTTON_LMASK);
            game().step(frame);
        }
        if (release)
        {
            game().pushButton(false, SDL_BUTTON_LEFT, toX, y);
            game().step(frame);
        }
    }

    bool soundRequested(const std::string& name) const
    {
        const Strings names = MinigameTest::soundsPlaying(game());
        return std::find(names.begin(), names.end(), "/" + std::string(sounds) + name) != names.end();
    }

    GameHarness& game() const { return *harness_; }

    std::unique_ptr<GameHarness> harness_ = std::make_unique<GameHarness>(fixtureData().options());
};

TEST_F(DrawingCompletionTest, AStrokeAlongTheRulerDrawsTheLineItPasses)
{
    enter();
    // The stroke shows while the button is held, 10 above the ruler, with
    // nothing left to load once the game shows.
    GameHarness::Frame shown;
    {
        const LoadersHeld held;
        stroke(380, 385, 580, false);
        shown = game().captureFrame(frame);
    }
    EXPECT_TRUE(Harness::colourNear(shown.pixel(480, 391), red));
    EXPECT_TRUE(Harness::colourNear(shown.pixel(385, 391), red));
    EXPECT_FALSE(Harness::colourNear(shown.pixel(480, 380), red));

    game().pushButton(false, SDL_BUTTON_LEFT, 580, 385);
    game().step(frame);
    ASSERT_EQ(model().getLines().size(), 1u);
    EXPECT_EQ(model().getLines()[0].lineIndex, 0u);
    // Laid between the feet of the line's ends, from the one nearer the
    // stroke's start, backwards.
    EXPECT_NEAR(model().getLineStartPoint(0).x, 550.0f, 0.5f);
    EXPECT_NEAR(model().getLineLength(0), -150.0f, 0.5f);
    EXPECT_EQ(objects("correct_line").size(), 1u);

    // The stroke fades within half a second; the drawn line stays.
    ASSERT_TRUE(LocationPlay::stepUntil(
        game(), [&] { return LocationPlay::active<Drawing::Active>(game()); }, 10));
    EXPECT_TRUE(objects("line").empty());
    GameHarness::Frame after = game().captureFrame(frame);
    EXPECT_TRUE(Harness::colourNear(after.pixel(480, 391), red));
    EXPECT_FALSE(Harness::colourNear(after.pixel(570, 391), red));
    EXPECT_EQ(Harness::errors(game()), "");
}

// The cursor the game names is one the game has a picture for: the pencil
// beside the ruler, the hand over the ruler, the arrow elsewhere.
TEST_F(DrawingCompletionTest, EveryCursorNamedOverTheDrawingIsShown)
{
    enter();
    const MinigameTest::CursorAt cases[] = {
        {"beside the ruler", 480, 385, "pencil"},
        {"on the knee", 301, 401, "interact"},
        {"below the ruler", 480, 420, "idle"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.place);
        EXPECT_EQ(MinigameTest::cursorShownAt(game(), c.x, c.y), c.cursor);
        EXPECT_EQ(game().root().getCursors().count(CrcString(c.cursor)), 1u) << "a cursor of the game's set";
        ASSERT_NE(game().root().getCursorObject(), nullptr);
        EXPECT_TRUE(game().root().getCursorObject()->isVisible());
    }
}

TEST_F(DrawingCompletionTest, AStrokeThatPassesNoFreeLineDrawsNothing)
{
    enter();
    MinigameTest::HudProbe::seen().clear();
    // Too short to reach the line's far end.
    stroke(420, 385, 500);
    EXPECT_TRUE(model().getLines().empty());
    EXPECT_TRUE(objects("correct_line").empty());
    EXPECT_EQ(MinigameTest::HudProbe::timesSeen(missedText), 1u) << "words say why nothing was drawn";
    ASSERT_TRUE(LocationPlay::stepUntil(
        game(), [&] { return LocationPlay::active<Drawing::Active>(game()); }, 10));
    // The pointer below the ruler shows no pencil, and a press there draws nothing.
    game().pushMouseMove(480, 420);
    game().step(frame);
    EXPECT_EQ(cursorAt(480, 420), CrcString("idle"));
    game().pushButton(true, SDL_BUTTON_LEFT, 480, 420);
    game().step(frame);
    EXPECT_TRUE(LocationPlay::active<Drawing::Active>(game()));
}

// Drawn backwards, the stroke grows at its start; the line it draws still
// lies over the ruler and the arm.
TEST_F(DrawingCompletionTest, ALineDrawnBackwardsLiesOverTheRuler)
{
    enter();
    MinigameTest::HudProbe::seen().clear();
    stroke(580, 385, 380);
    ASSERT_EQ(model().getLines().size(), 1u);
    const std::vector<const SceneNode*> lines = objects("correct_line");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_FLOAT_EQ(lines[0]->getPosition().z, 0.5f) << "the lines' depth, above the ruler's 1";
    EXPECT_EQ(MinigameTest::HudProbe::timesSeen(missedText), 0u);
}

// The knee pressed while the last stroke still fades is taken at once.
TEST_F(DrawingCompletionTest, TheKneeIsTakenWhileAStrokeFades)
{
    enter();
    stroke(420, 385, 500);
    ASSERT_TRUE(LocationPlay::active<Drawing::Drawing>(game())) << "still fading";
    game().pushMouseMove(301, 401);
    game().pushButton(true, SDL_BUTTON_LEFT, 301, 401);
    game().step(frame);
    ASSERT_TRUE(LocationPlay::active<Drawing::PanelBoardMovement>(game()));
    EXPECT_TRUE(objects("line").empty()) << "the fading stroke is gone";
    game().pushMouseMove(301, 381, SDL_BUTTON_LMASK);
    game().step(frame);
    game().pushButton(false, SDL_BUTTON_LEFT, 301, 381);
    game().step(frame, 2);
    EXPECT_EQ(model().rulerKneePosition_, Vector3(300, 380, 3));
    EXPECT_TRUE(LocationPlay::active<Drawing::Active>(game()));
    EXPECT_EQ(Harness::errors(game()), "");
}

TEST_F(DrawingCompletionTest, TheKneeIsDraggedWithinReachAndTheSecondLineThenDrawn)
{
    enter();
    EXPECT_EQ(cursorAt(301, 401), CrcString("interact"));
    game().pushMouseMove(301, 401);
    game().step(frame);
    game().pushButton(true, SDL_BUTTON_LEFT, 301, 401);
    game().step(frame);
    ASSERT_TRUE(LocationPlay::active<Drawing::PanelBoardMovement>(game()));
    EXPECT_TRUE(soundRequested("sfx_ruler_take"));
    for (int y = 381; y >= 301; y -= 20)
    {
        game().pushMouseMove(301, y, SDL_BUTTON_LMASK);
        game().step(frame);
    }
    EXPECT_TRUE(soundRequested("sfx_ruler_move"));
    // The cursor rests and the section cannot be left while the knee is held.
    EXPECT_EQ(cursorAt(301, 301), CrcString("idle"));
    EXPECT_FALSE(LocationPlay::active<FsmStates::Gameplay>(game())->queryExitCurrentSection());
    game().pushButton(false, SDL_BUTTON_LEFT, 301, 301);
    game().step(frame, 2);
    EXPECT_EQ(model().rulerKneePosition_, Vector3(300, 300, 3));
    EXPECT_TRUE(LocationPlay::active<Drawing::Active>(game()));

    stroke(380, 285, 580);
    ASSERT_EQ(model().getLines().size(), 1u);
    EXPECT_EQ(model().getLines()[0].lineIndex, 1u);
}

TEST_F(DrawingCompletionTest, TheRulerTurnsWithTheMouseAndStopsAtItsLimit)
{
    enter();
    // The ruler's corner beside its knee.
    game().pushMouseMove(303, 403);
    game().step(frame);
    game().pushButton(true, SDL_BUTTON_LEFT, 303, 403);
    game().step(frame);
    ASSERT_TRUE(LocationPlay::active<Drawing::PanelBoardRulerRotation>(game()));
    // Taken at 45 degrees below the ruler's line: straight down turns it by
    // another 45 degrees, down and back past its limit.
    game().pushMouseMove(300, 500, SDL_BUTTON_LMASK);
    game().step(frame);
    EXPECT_TRUE(soundRequested("sfx_ruler_rotate"));
    EXPECT_EQ(model().rulerAngle_, 0.0f);
    game().pushMouseMove(200, 460, SDL_BUTTON_LMASK);
    game().step(frame);
    game().pushButton(false, SDL_BUTTON_LEFT, 200, 460);
    game().step(frame, 2);
    EXPECT_FLOAT_EQ(model().rulerAngle_, 1.58f);
    EXPECT_TRUE(LocationPlay::active<Drawing::Active>(game()));
}

TEST_F(DrawingCompletionTest, TheHintFliesToTheFirstFreeLineAndOnAlongIt)
{
    enter([](Model& m) { m.addLine(0); });
    MinigameTest::HudProbe::seen().clear();
    Harness::post(game(), HudEvents::HintRequested());
    Harness::post(game(), HudEvents::HintRequested());
    game().step(frame);
    const Strings& seen = MinigameTest::HudProbe::seen();
    EXPECT_NE(std::find(seen.begin(), seen.end(), "PlayHintVfx 0 at 400,290"), seen.end())
        << testing::PrintToString(seen);
    EXPECT_NE(std::find(seen.begin(), seen.end(), "PlayHintVfx 1 at 400,290"), seen.end());
    EXPECT_EQ(std::count(seen.begin(), seen.end(), "NotifyHintUsed"), 2);

    // Each arrival sends its own second leg along the line; an unknown id
    // is a failed check and nothing more.
    auto& puzzle = *LocationPlay::active<Drawing::Puzzle>(game());
    MinigameTest::HudProbe::seen().clear();
    puzzle.onHintVfxFlyFinished(1);
    puzzle.onHintVfxFlyFinished(1);
    EXPECT_TRUE(game().log().hasNoEntry());
    game().step(frame);
    EXPECT_EQ(std::count(seen.begin(), seen.end(), "PlayHintVfx 0 at 550,290"), 1) << testing::PrintToString(seen);
}

// The flight reaches the line's start and runs on along it; a game built
// again while it flies hears nothing of it.
TEST_F(DrawingCompletionTest, TheHintsSecondLegFollowsItsArrivalUnlessTheGameWasBuiltAgain)
{
    for (const bool skip : {false, true})
    {
        SCOPED_TRACE(skip ? "skipped during the flight" : "left to arrive");
        harness_.reset();
        harness_ = std::make_unique<GameHarness>(fixtureData().options());
        enter();
        MinigameTest::HudProbe::seen().clear();
        Harness::post(game(), HudEvents::HintRequested());
        game().step(frame);
        if (skip)
            Harness::post(game(), GameEvents::SkipMinigame());
        const Strings& seen = MinigameTest::HudProbe::seen();
        const bool alongTheLine = LocationPlay::stepUntil(
            game(), [&] { return std::count(seen.begin(), seen.end(), "PlayHintVfx 0 at 550,390") > 0; }, 60);
        EXPECT_EQ(alongTheLine, !skip) << testing::PrintToString(seen);
        EXPECT_FALSE(game().log().hasNoEntry());
    }
}

TEST_F(DrawingCompletionTest, TheSkipDrawsTheMissingLinesAndBuildsTheGameAgain)
{
    enter([](Model& m) { m.rulerAngle_ = 0.5f; });
    Harness::post(game(), GameEvents::SkipMinigame());
    game().step(frame);
    EXPECT_EQ(model().getLines().size(), 2u);
    EXPECT_EQ(objects("line").size(), 2u);
    EXPECT_EQ(objects("ruler").size(), 1u);
    EXPECT_FLOAT_EQ(model().rulerAngle_, 0.5f);
    bool rewarded = soundRequested("sfx_ruler_win");
    ASSERT_TRUE(LocationPlay::stepUntil(
        game(),
        [&] {
            rewarded = rewarded || soundRequested("sfx_ruler_win");
            return model().isFinished();
        },
        20));
    EXPECT_TRUE(rewarded);
    EXPECT_TRUE(LocationPlay::active<Drawing::Solved>(game()));
}

// A record from a longer arm: the knee comes within reach and the ruler
// within its limits as the scene is built. A reset then keeps the lines but
// puts the arm back.
TEST_F(DrawingCompletionTest, TheSceneIsBuiltFromTheModelAndRebuiltAfterAReset)
{
    enter([](Model& m) {
        m.rulerKneePosition_ = Vector3(100, 0, 3);
        m.rulerAngle_ = -4.0f;
        m.addLine(1);
    });
    EXPECT_EQ(model().rulerKneePosition_, Vector3(100, 200, 3));
    EXPECT_FLOAT_EQ(model().rulerAngle_, -1.58f);
    EXPECT_EQ(objects("line").size(), 1u);

    Harness::post(game(), GameEvents::ReinitMinigame());
    game().step(frame, 2);
    EXPECT_EQ(model().rulerKneePosition_, Vector3(300, 400, 3));
    EXPECT_EQ(model().rulerAngle_, 0.0f);
    EXPECT_EQ(objects("line").size(), 1u);
    EXPECT_EQ(objects("base_knee").size(), 1u);
    EXPECT_EQ(Harness::errors(game()), "");
}

// A damaged configuration leaves no lines to draw: the drawing is not
// started, so it is neither solved at once nor finished by it.
TEST_F(DrawingCompletionTest, ADamagedConfigurationDoesNotStartTheDrawing)
{
    harness_.reset();
    harness_ = std::make_unique<GameHarness>(damagedFixtureData().options());
    LocationPlay::enterNewGame(game());
    ASSERT_FALSE(HasFatalFailure());
    LocationPlay::goToLocation(game(), "attic");
    ASSERT_FALSE(HasFatalFailure());
    Harness::post(game(), LocationEvents::GotoSection("fixture", false, false));
    ASSERT_TRUE(LocationPlay::stepUntil(game(), [&] { return !DialogSteps::shownSystemDialog(game()).empty(); }))
        << "the damaged-game-files message shows";
    EXPECT_EQ(DialogSteps::shownSystemDialog(game()),
              "message: " + StringBase::instance()->getString(CrcString("ui/messages/game_data_damaged")));
    DialogSteps::answerSystemDialog(game(), "button_ok");
    game().step(frame, 20);
    EXPECT_EQ(LocationPlay::active<Drawing::Active>(game()), nullptr);
    EXPECT_NE(LocationPlay::location(game()).getCurrentSection()->getName(), "fixture");
    EXPECT_FALSE(model().isFinished());
    EXPECT_NE(Harness::errors(game()).find("could not parse file \"/minigames/fixture/config.xml\""),
              std::string::npos);
}
}
}
