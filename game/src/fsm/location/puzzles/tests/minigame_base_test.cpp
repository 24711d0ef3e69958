// The mini-game state base in the running game: a test board entered in the
// attic's safe section, driven by the player's input through the root.
#include "game/src/fsm/game_base.h"
#include "game/src/fsm/location/empty.h"
#include "game/src/fsm/location/puzzles/tests/attic_safe.h"
#include "game/src/fsm/location/puzzles/tests/test_board.h"
#include "game/src/fsm/location/tests/location_play.h"
#include "game/src/spec/location_bubbles/free_reactive.h"
#include "game/src/spec/minigames/18_simple_safe/fsm/fsm_pz18.h"

#include "engine/internals/engine/scene2d.h"
#include "engine/internals/engine/scene_node.h"
#include "engine/internals/engine/scene_object2d.h"
#include "game/src/gamecore/minigame.h"
#include "game/src/gamecore/model.h"
#include "game/src/gamecore/puzzle_config.h"
#include "game/src/gamecore/puzzle_model.h"
#include "game/src/gamecore/section.h"
#include "game/src/gamecore/variable_val.h"
#include "game/src/localization/string_base.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace
{
using FsmStates::LocationStates::Empty;
using FsmStates::LocationStates::Puzzles::MinigameBase;
using LocationPlay::active;
using LocationPlay::frame;
using MinigameTest::HudProbe;
using MinigameTest::TestBoard;
using Strings = std::vector<std::string>;

// A position in the scenes' logical coordinates, 1024 by 768, whatever the size of the window.
struct Point
{
    int x;
    int y;
};
constexpr Point overA{TestBoard::aCentreX, TestBoard::centreY};
// Away from A's centre but still inside A, so a move here must not unpress it.
constexpr Point elsewhereOnA{TestBoard::aCentreX + 30, TestBoard::centreY + 30};
constexpr Point overB{TestBoard::bCentreX, TestBoard::centreY};
// Covers neither A nor B; the board reports a press here as "press -".
constexpr Point overNothing{700, 600};

// One thing the player does with the mouse, then a frame.
struct Gesture
{
    enum Kind
    {
        Move,
        Press,
        Release,
        RightPress,
        RightRelease,
        // Keeps still for a number of frames.
        Hold,
    };
    Kind kind;
    // Unused by Hold, which leaves the pointer where it was.
    Point at{};
    // Passed to the step that ends the gesture, whatever its kind; the cases below raise it only
    // for Hold.
    int frames = 1;
};

// Swaps the attic's safe for the test board before each test, then clears the records that the
// entry left behind, so that the counts in a test begin at its own first action.
class MinigameBaseTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        MinigameTest::enterAtticSafe(game_);
        ASSERT_FALSE(HasFatalFailure());
        // Reset before the board is entered, so this first entry is counted: a test that enters
        // the board once more expects entered to be 2.
        TestBoard::journal() = {};
        TestBoard::enter(*active<FsmStates::LocationStates::Puzzles::SimpleSafe::Puzzle>(game_));
        // The board is looked up only after a frame has run, since entering it is asked of the
        // safe's state that is still active.
        game_.step(frame);
        ASSERT_NE(board(), nullptr);
        // The probe's records and its hold flag are static and outlive a test, so an earlier test
        // that stopped halfway could otherwise leave its values here.
        HudProbe::seen().clear();
        HudProbe::holdSkipProgress() = false;
        game_.log().clear();
    }

    // Looks the state up afresh on each call, and gives null while the board is not active. A kept
    // pointer would dangle once the board is restarted or left.
    TestBoard* board() const { return active<TestBoard>(game_); }
    Gamecore::PuzzleModel& model() const { return *board()->getModel(); }
    Gamecore::Model& gameModel() const { return LocationPlay::gameState(game_).getModel(); }
    // Hands the event to the state machine within the call, so a test can look at the result with
    // no frame in between.
    void process(const Fini::Event& event) { game_.root().getFsm().processEvent(event); }

    // Queues the mouse input first and then steps the game, so the frame that follows is the one
    // that takes it.
    void perform(const Gesture& gesture)
    {
        switch (gesture.kind)
        {
        case Gesture::Move:
            game_.pushMouseMove(gesture.at.x, gesture.at.y);
            break;
        case Gesture::Press:
        case Gesture::Release:
            // Press and Release share this call; the first argument is true for a button going
            // down.
            game_.pushButton(gesture.kind == Gesture::Press, SDL_BUTTON_LEFT, gesture.at.x, gesture.at.y);
            break;
        case Gesture::RightPress:
        case Gesture::RightRelease:
            game_.pushButton(gesture.kind == Gesture::RightPress, SDL_BUTTON_RIGHT, gesture.at.x, gesture.at.y);
            break;
        case Gesture::Hold:
            break;
        }
        game_.step(frame, gesture.frames);
    }

    GameHarness game_{MinigameTest::markedSafeGame()};
};

// Runs the cases one after another on the same board. For example, pressing A, moving to B and
// back and then releasing on A gives "unpress A" and no click, because leaving A ended the press
// for good.
TEST_F(MinigameBaseTest, MouseSequencesBecomeEventsOnTheObjectsUnderTheCursor)
{
    using G = Gesture;
    const struct
    {
        const char* name;
        // The board's answer when a press over an object offers it a drag.
        bool acceptDrag;
        std::vector<Gesture> gestures;
        // What the board should have noted, in order; "-" stands for no object.
        Strings events;
    } cases[] = {
        // Every left press over an object offers a drag first.
        {"press and release on A", false, {{G::Press, overA}, {G::Release, overA}}, {"drag A", "press A", "click A"}},
        {"a move inside A keeps it pressed",
         false,
         {{G::Press, overA}, {G::Move, elsewhereOnA}, {G::Release, elsewhereOnA}},
         {"drag A", "press A", "click A"}},
        {"released over B", false, {{G::Press, overA}, {G::Release, overB}}, {"drag A", "press A"}},
        {"moved off A to nothing",
         false,
         {{G::Press, overA}, {G::Move, overNothing}, {G::Release, overNothing}},
         {"drag A", "press A", "unpress A"}},
        {"moved to B and back to A",
         false,
         {{G::Press, overA}, {G::Move, overB}, {G::Move, overA}, {G::Release, overA}},
         {"drag A", "press A", "unpress A"}},
        {"press and release on nothing", false, {{G::Press, overNothing}, {G::Release, overNothing}}, {"press -"}},
        {"a right press over B unpresses A",
         false,
         {{G::Press, overA}, {G::RightPress, overB}, {G::RightRelease, overB}, {G::Release, overB}},
         {"drag A", "press A", "unpress A"}},
        {"a right click over A keeps it pressed",
         false,
         {{G::Press, overA}, {G::RightPress, overA}, {G::RightRelease, overA}, {G::Release, overA}},
         {"drag A", "press A", "click A"}},
        {"an accepted drag is not unpressed by moves",
         true,
         {{G::Press, overA}, {G::Move, overB}, {G::Move, overNothing}, {G::Release, overNothing}},
         {"drag A", "press A"}},
        {"no drag is offered over nothing", true, {{G::Press, overNothing}, {G::Release, overNothing}}, {"press -"}},
        // The root's drag handling: held for the drag delay, the press becomes
        // a click where it began (picked up), the release a press and a click
        // where it ends (dropped).
        {"an accepted drag held for the delay is picked up and dropped on B",
         true,
         {{G::Press, overA}, {G::Hold, {}, 4}, {G::Move, overB}, {G::Release, overB}},
         {"drag A", "press A", "click A", "press B", "click B"}},
    };
    for (const auto& c : cases)
    {
        // Only the events are cleared; the board itself carries over from the case before.
        TestBoard::journal().events.clear();
        TestBoard::journal().acceptDrag = c.acceptDrag;
        for (const Gesture& gesture : c.gestures)
            perform(gesture);
        EXPECT_EQ(TestBoard::journal().events, c.events) << c.name;
        // A sequence has to end with nothing pressed and no drag held, or the next case would
        // start from a different state.
        EXPECT_EQ(board()->getPressedObject(), nullptr) << c.name;
        EXPECT_FALSE(board()->isDragHandled()) << c.name;
    }
    // Four of the cases above expect "click A": the plain click, the move inside A, the right
    // click over A and the drag held for the delay.
    EXPECT_EQ(game_.log().count("object 'A' clicked"), 4u);
    EXPECT_TRUE(
        game_.log().contains("MinigameTest::TestBoard::react(LocationEvents::MouseEvent) : object 'B' clicked"));
    EXPECT_EQ(MinigameTest::errorsBesideScriptRuns(game_), "");
}

TEST_F(MinigameBaseTest, CursorAndTooltipAreAnsweredForTheObjectUnderThePoint)
{
    const struct
    {
        const char* name;
        Point at;
        const char* cursor;
        const char* tooltip;
    } cases[] = {
        {"over A", overA, "active", "tip A"},
        {"over B", overB, "active", "tip B"},
        // The board answers nothing there; the base's cursor stays, the tooltip is untouched.
        {"over empty space", overNothing, "idle", "untouched"},
    };
    for (const auto& c : cases)
    {
        // Starts as "goto", a value no case expects, so a cursor that was left alone would show up
        // as a failure, also over empty space.
        std::optional<CrcString> cursor = CrcString("goto");
        process(LocationEvents::UpdateCursor(c.at.x, c.at.y, &cursor));
        ASSERT_TRUE(cursor.has_value()) << c.name;
        EXPECT_EQ(cursor->text, c.cursor) << c.name;

        std::optional<CrcString> tooltip;
        std::string text = "untouched";
        process(LocationEvents::UpdateCursorTooltip(c.at.x, c.at.y, &tooltip, &text));
        EXPECT_EQ(text, c.tooltip) << c.name;
    }

    // The player's own cursor over empty space of the mini-game.
    game_.pushMouseMove(overA.x, overA.y);
    // The root picks its cursor before the moves of the same frame reach the game, so the new
    // cursor can be seen only after a second frame.
    game_.step(frame, 2);
    ASSERT_TRUE(game_.root().getCurrentCursor().has_value());
    EXPECT_EQ(game_.root().getCurrentCursor()->text, "active");
    game_.pushMouseMove(overNothing.x, overNothing.y);
    game_.step(frame, 2);
    ASSERT_TRUE(game_.root().getCurrentCursor().has_value());
    EXPECT_EQ(game_.root().getCurrentCursor()->text, "idle");
}

// Each case applies its condition, lets a frame pass, and compares the progress before and after
// ten more frames. It also counts the update questions that reached the probe.
TEST_F(MinigameBaseTest, TheSkipProgressGrowsOnlyWhileTheGamesTimeRuns)
{
    using Step = std::function<void()>;
    const Step nothing = [] {};
    const struct
    {
        const char* name;
        Step apply;
        // Takes back what apply did, so that time runs again when the next case starts.
        Step undo;
        bool grows;
    } cases[] = {
        {"time runs", nothing, nothing, true},
        {"the game is paused", [this] { Harness::post(game_, GameEvents::Pause(false)); },
         [this] { Harness::post(game_, GameEvents::Unpause(false)); }, false},
        {"the pause menu shows", [this] { Harness::post(game_, GameEvents::Pause(true)); },
         [this] { Harness::post(game_, GameEvents::Unpause(true)); }, false},
        {"a script paused the game", [this] { gameModel().raisePauseCount(); },
         [this] { gameModel().lowerPauseCount(); }, false},
        {"a state below the gameplay state takes the question", [] { HudProbe::holdSkipProgress() = true; },
         [] { HudProbe::holdSkipProgress() = false; }, false},
    };
    // The safe's configuration allows the skip after 6 s.
    constexpr float speed = 1.0f / 6.0f;
    ASSERT_FLOAT_EQ(model().getConfig().getSkipSpeed(), speed);
    constexpr int frames = 10;
    for (const auto& c : cases)
    {
        c.apply();
        // Lets a posted pause take effect before the measurement begins; the progress of this
        // frame is not counted.
        game_.step(frame);
        const float before = model().getSkipProgress();
        // Drops what the settling frame recorded, so the count below covers just the ten measured
        // frames.
        HudProbe::seen().clear();
        game_.step(frame, frames);
        const float grown = model().getSkipProgress() - before;
        if (c.grows)
            EXPECT_NEAR(grown, frames * frame * speed, 1e-4f) << c.name;
        else
            EXPECT_EQ(grown, 0.0f) << c.name;
        // While the progress grows there is one question a frame, ten in all; in the held cases
        // none may get through to the probe.
        const auto updates = std::count(HudProbe::seen().begin(), HudProbe::seen().end(), "UpdateSkipPuzzleProgress");
        EXPECT_EQ(updates, c.grows ? frames : 0) << c.name;
        c.undo();
        // A posted unpause needs this frame to be handled before the next case applies its own
        // condition.
        game_.step(frame);
    }
    EXPECT_EQ(MinigameTest::errorsBesideScriptRuns(game_), "");
}

TEST_F(MinigameBaseTest, ThePuzzlePanelShowsUntilSolvedAndFillSkipProgressCompletesIt)
{
    game_.step(frame, 3);
    // The panel is asked for anew in each frame, so three frames give three records.
    EXPECT_EQ(std::count(HudProbe::seen().begin(), HudProbe::seen().end(), "ShowPuzzle"), 3);
    EXPECT_EQ(std::count(HudProbe::seen().begin(), HudProbe::seen().end(), "HidePuzzle"), 0);

    Harness::post(game_, GameEvents::FillSkipProgress());
    game_.step(frame);
    // A full progress does not solve the model by itself; the skip below does that.
    EXPECT_FLOAT_EQ(model().getSkipProgress(), 1.0f);

    model().skip();
    HudProbe::seen().clear();
    game_.step(frame, 2);
    // Two frames after the skip give the pair twice, and comparing the whole list also proves that
    // ShowPuzzle is no longer sent.
    EXPECT_EQ(HudProbe::seen(), (Strings{"HidePuzzle", "HideInventory", "HidePuzzle", "HideInventory"}));

    Harness::post(game_, GameEvents::HelpMinigame());
    game_.step(frame);
    EXPECT_EQ(MinigameTest::scriptRuns(game_, "on_help"), 1u);

    Harness::post(game_, HudEvents::HintRequested());
    HudProbe::seen().clear();
    game_.step(frame);
    // Once solved, the board has no hint to offer, and the request is answered with a single
    // refusal.
    EXPECT_EQ(std::count(HudProbe::seen().begin(), HudProbe::seen().end(), "NotifyHintUnavailable"), 1);
}

// Solving says so: the game's line, "solved/<type>", floats once as the model
// is found solved, and a game entered finished says nothing more.
TEST_F(MinigameBaseTest, TheSolvedLineFloatsOnceAsTheModelIsFoundSolved)
{
    // Read from the string base instead of being spelled out, so the test does not depend on the
    // wording.
    const std::string line = StringBase::instance()->getString(CrcString("solved/simple_safe"));
    // Counts the remarks with this text. Without an active remark state it answers -1, which fails
    // an expected 0 as well as an expected 1.
    const auto shown = [&] {
        const auto* remarks = active<FsmStates::LocationStates::BubbleStates::FreeReactive>(game_);
        return remarks ? std::count_if(remarks->getTexts().begin(), remarks->getTexts().end(),
                                       [&](const auto& text) { return text.text_ == line; })
                       : -1;
    };
    game_.step(frame, 2);
    EXPECT_EQ(shown(), 0);
    model().skip();
    game_.step(frame, 3);
    EXPECT_EQ(shown(), 1);

    // Removes the line shown above, which would otherwise be counted again after the restart.
    Harness::post(game_, LocationBubbleEvents::ForceHideAllBubbles());
    // Finished before the restart, so that the board finds a finished model as it is entered.
    model().finish();
    board()->restart();
    game_.step(frame, 3);
    ASSERT_NE(board(), nullptr);
    EXPECT_EQ(shown(), 0) << "entered finished";
}

// The board changes as it is solved: a node of the scene named "solved"
// shows from the frame the model is found solved.
TEST_F(MinigameBaseTest, TheScenesSolvedNodeShowsOnceTheModelIsSolved)
{
    SceneObject2d* solved = nullptr;
    {
        Gamecore::Section& section = *board()->getSection();
        // The scene is changed from the test, so the view lock is held; the block ends before the
        // next frame is stepped.
        const std::lock_guard lock(section.getViewLock());
        Scene2d& scene = *section.getScene();
        solved = scene.createObject2d(CrcString("solved"));
        scene.getWorld().attachChild(*solved);
        // Starts disabled, so that finding it enabled later can only come from the model being
        // solved.
        solved->setEnabled(false);
    }
    game_.step(frame, 2);
    EXPECT_FALSE(solved->isEnabled());
    model().skip();
    game_.step(frame);
    EXPECT_TRUE(solved->isEnabled());
}

TEST_F(MinigameBaseTest, LeavingMarksExactlyTheNodesTheMinigameAddedForDestruction)
{
    // A copy, so the list stays as it was whatever the board does to its journal on leaving.
    const std::vector<SceneNode*> added = TestBoard::journal().added;
    ASSERT_EQ(added.size(), 3u);
    // The nodes of the scene as they are before leaving, the board's own three among them.
    std::vector<SceneNode*> all;
    Gamecore::Section& section = *board()->getSection();
    {
        const std::lock_guard lock(section.getViewLock());
        section.getScene()->getWorld().collectSubtree(all);
    }
    // The scene must also hold nodes the board did not add, or the check that those stay unmarked
    // would prove nothing.
    ASSERT_GT(all.size(), added.size());

    // Both events are processed directly and no frame runs, so the marked nodes still exist when
    // the loop below reads them.
    process(LocationEvents::GotoSection("attic", false, true));
    // The fade region answers at once: the attic is handed its state with no frame between.
    process(LocationEvents::FadeOutFinished());
    ASSERT_NE(active<Empty>(game_), nullptr);
    EXPECT_EQ(TestBoard::journal().left, 1);
    for (SceneNode* node : all)
    {
        const bool addedByBoard = std::find(added.begin(), added.end(), node) != added.end();
        EXPECT_EQ(node->isMarkedForDestruction(), addedByBoard) << node->getName().text;
    }
    EXPECT_EQ(
        game_.log().count("MinigameTest::TestBoard: querying 3 manually created scene nodes for auto-delete on exit"),
        1u);
    EXPECT_EQ(MinigameTest::errorsBesideScriptRuns(game_), "");

    // The next update of the section's scene deletes them.
    game_.step(frame);
    const std::lock_guard lock(section.getViewLock());
    // Some pointers in the list now refer to deleted nodes, so only its size may be used. Three
    // fewer nodes than before must remain.
    EXPECT_EQ(section.getScene()->getWorld().countSubtreeNotMarked(), all.size() - added.size());
}

TEST_F(MinigameBaseTest, AReinitialisationEntersTheStateAgainOnce)
{
    Harness::post(game_, GameEvents::FillSkipProgress());
    game_.step(frame);
    ASSERT_FLOAT_EQ(model().getSkipProgress(), 1.0f);
    // Counted inside a lambda so that the view lock is released before the game is stepped again.
    const std::size_t worldNodes = [&] {
        Gamecore::Section& section = *board()->getSection();
        const std::lock_guard lock(section.getViewLock());
        return section.getScene()->getWorld().countSubtreeNotMarked();
    }();

    Harness::post(game_, GameEvents::ReinitMinigame());
    game_.step(frame);

    ASSERT_NE(board(), nullptr);
    // One entry from SetUp and one from the reinitialisation; leaving has happened only once.
    EXPECT_EQ(TestBoard::journal().entered, 2);
    EXPECT_EQ(TestBoard::journal().left, 1);
    EXPECT_EQ(MinigameTest::scriptRuns(game_, "on_exit"), 1u);
    EXPECT_EQ(game_.log().count("querying 3 manually created scene nodes"), 1u);
    // The log was cleared at the end of SetUp, so only the second entry's script run is counted.
    EXPECT_EQ(MinigameTest::scriptRuns(game_, "on_enter"), 1u);
    // The old nodes went with the re-entry's first scene update; the board built its own anew.
    Gamecore::Section& section = *board()->getSection();
    const std::lock_guard lock(section.getViewLock());
    SceneNode& world = section.getScene()->getWorld();
    EXPECT_EQ(world.countSubtreeNotMarked(), worldNodes);
    std::vector<SceneNode*> boards;
    world.findAllNodes(CrcString("board"), boards);
    EXPECT_EQ(boards.size(), 1u);
    // Not compared with zero, because the progress may already have grown a little in the frame
    // that entered the board again.
    EXPECT_LT(model().getSkipProgress(), 0.1f) << "the model was reset";
    EXPECT_EQ(MinigameTest::errorsBesideScriptRuns(game_), "");
}

TEST_F(MinigameBaseTest, TheSectionSceneIsDrawnInTheFrontPassUnlessTheMinigameDrawsIt)
{
    game_.step(frame, 5);
    // The window's picture in the logical 1024 by 768 coordinates of the scenes.
    const auto at = [](const GameHarness::Frame& picture, Point point) {
        // Multiplies before dividing, as the integer division would otherwise lose the position.
        // In a picture 2048 wide, x = 700 becomes 700 * 2048 / 1024 = 1400.
        return picture.pixel(std::uint32_t(point.x) * picture.width / 1024,
                             std::uint32_t(point.y) * picture.height / 768);
    };
    const auto red = [](std::uint32_t argb) {
        // Accepts a range instead of one exact colour: red above 200, green and blue below 60
        // each.
        return ((argb >> 16) & 0xff) > 200 && ((argb >> 8) & 0xff) < 60 && (argb & 0xff) < 60;
    };
    Gamecore::Section& section = *board()->getSection();

    GameHarness::Frame drawn = game_.captureFrame(frame);
    EXPECT_TRUE(red(at(drawn, overA))) << std::hex << at(drawn, overA);
    // B must not be red, which rules out a picture that is red all over.
    EXPECT_FALSE(red(at(drawn, overB)));

    // The test board does not draw the scene itself, so with this flag set A has to vanish from
    // the picture.
    section.setSceneDrawnByMinigame(true);
    GameHarness::Frame left = game_.captureFrame(frame);
    // Put back before the check, so the section is left as it was found.
    section.setSceneDrawnByMinigame(false);
    EXPECT_FALSE(red(at(left, overA))) << std::hex << at(left, overA);
}
}

namespace
{
// The location's scripted puzzle asks the gameplay state as the mini-games do.
TEST(ScriptedPuzzleProgress, GrowsOnlyWhileTheGameplayStateAnswersTheQuestion)
{
    GameHarness game;
    LocationPlay::enterNewGame(game);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    Gamecore::Model& model = LocationPlay::gameState(game).getModel();
    // Grows by 0.5 a second, so four frames that are not held add 4 * frame * 0.5 to
    // "lever_progress".
    model.startScriptedPuzzle("yard.yard.lever", "lever_progress", 0.5f);
    const auto progress = [&] {
        const std::optional<Gamecore::VariableVal> value = model.getVariable("lever_progress");
        // A variable that has not been set yet reads as zero, which gives the first round a
        // starting value.
        return value ? value->getNumber() : 0.0;
    };
    // The last round repeats the first, to show that the progress goes on growing once the hold is
    // lifted.
    for (const bool held : {false, true, false})
    {
        HudProbe::holdSkipProgress() = held;
        const double before = progress();
        game.step(frame, 4);
        EXPECT_NEAR(progress() - before, held ? 0.0 : 4 * frame * 0.5, 1e-4) << (held ? "held" : "asked");
    }
    // The flag is static, so it is cleared for the tests that run after this one.
    HudProbe::holdSkipProgress() = false;
}
}
