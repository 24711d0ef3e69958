// The door in a fixture section of the running game: its layout, pairs
// picked by clicks, the dead end and the reset button, the hint and the skip.
#include "game/src/fsm/location/puzzles/tests/attic_safe.h"
#include "game/src/fsm/location/puzzles/tests/fixture_minigame.h"
#include "game/src/fsm/location/tests/location_play.h"
#include "game/src/spec/location_bubbles/free_reactive.h"
#include "game/src/spec/minigames/06_assembly_room_door/fsm/fsm_pz06.h"
#include "game/src/spec/minigames/06_assembly_room_door/gamecore/gamecore_pz06.h"

#include "engine/internals/engine/gui/gui_manager.h"
#include "engine/internals/engine/gui/widget.h"
#include "engine/internals/engine/scene2d.h"
#include "engine/internals/engine/scene_object2d.h"
#include "game/src/gamecore/section.h"

#include <SDL.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace AssemblyRoomDoorStateTests
{
using FsmStates::LocationStates::Puzzles::AssemblyRoomDoor::DoorsController;
using FsmStates::LocationStates::Puzzles::AssemblyRoomDoor::Puzzle;
using LocationPlay::active;
using LocationPlay::frame;
using MinigameTest::FixtureMinigame;
using MinigameTest::FixtureMinigameData;
using Counts = std::vector<std::int32_t>;
using Strings = std::vector<std::string>;

namespace
{
// Reads a file below the game's resources folder byte for byte. A file that can't be opened gives
// an empty string, with no error raised here.
std::string fileText(const std::string& path)
{
    std::ifstream file(std::filesystem::path(ORB_GAME_DATA_DIR) / "resources" / path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

// Items are pictures of 128 by 32. Left rows at 300 (the second one 20 to the
// left), right rows at 600 (the first one 20 to the right), 140 apart within
// a row; a pair slides its rows 140. Pairing both 1s of the left door first,
// then both 2s, leaves 3 and 1 at the right fronts: a dead end.
std::string item(const char* name, int id)
{
    // The highlight texture is the normal name with _hl added, which is how the tests find an
    // item's selected look.
    return std::string("<item tex='") + name + ".png' hl='" + name + "_hl.png' id='" + std::to_string(id) + "'/>";
}

// The first item of a row is its front. In the right order the whole door can be cleared: a with
// g, e with h, c with f, then b with d. A changed id can break that, or the dead end reached by a
// with c and b with d. The xShift of 140 equals shiftX, so one slide puts the next item exactly
// where the removed front stood.
std::string doorConfig()
{
    return "<config><scripts><on_enter src=''/><on_exit src=''/><on_finish src=''/><on_help src=''/></scripts>"
           "<skip allow_after_seconds='10'/><after_solved_idle_time value='1'/><extra_resource_dependencies>"
           "<dir src='/sound/sfx/minigames/pz06_assembly_room_door'/></extra_resource_dependencies>"
           "<doors><left_door><row y='100' z='1'>" +
           item("a", 1) + item("b", 2) +
           "</row>"
           "<row y='200' z='1'>" +
           item("c", 1) + item("d", 2) +
           "</row></left_door>"
           "<right_door><row y='100' z='1'>" +
           item("e", 3) + item("f", 1) +
           "</row>"
           "<row y='200' z='1'>" +
           item("g", 1) + item("h", 3) +
           "</row></right_door></doors>"
           "<tunes><shiftX x='140' y='0' z='0'/><shiftY x='0' y='0' z='0'/><shiftOddRow x='20' y='0' z='0'/>"
           "<leftCenter x='300' y='0' z='0'/><rightCenter x='600' y='0' z='0'/>"
           "<controllerTune delay='700' xShift='140'/></tunes>"
           "<pipes segments_move_distance='100' segments_move_pause_time='0.2'>"
           "<left_pipes><pipe><segment texture='resources/pipe.png' x='50' y='400' z='2' move_time='0.3'/>"
           "</pipe></left_pipes><right_pipes><pipe><segment texture='resources/pipe.png' x='800' y='400' z='2' "
           "move_time='0.3'/></pipe></right_pipes></pipes></config>";
}

FixtureMinigame doorFixture()
{
    // The scene holds nothing but a backdrop, so an item found in it by name was put there by the
    // puzzle.
    FixtureMinigame fixture{"assembly_room_door",
                            doorConfig(),
                            "<scene><object2d name='backdrop'><texture src='/scenes/attic/safe.png'/>"
                            "<position x='900' y='650' z='-1'/></object2d></scene>",
                            {}};
    // One picture serves for the items, their highlights and the pipes. The click offsets of 64
    // and 16 and the expected hint centres hold only while it measures 128 by 32.
    const std::string picture = fileText("menu/button_normal.png");
    for (const char* name : {"a", "b", "c", "d", "e", "f", "g", "h"})
    {
        fixture.files["minigames/fixture/resources/" + std::string(name) + ".png"] = picture;
        fixture.files["minigames/fixture/resources/" + std::string(name) + "_hl.png"] = picture;
    }
    // The pipe's texture attribute already contains resources/, while the items give only a file
    // name; both are looked for in this one folder.
    fixture.files["minigames/fixture/resources/pipe.png"] = picture;
    // Long enough to be still playing when a test on a busy machine looks.
    const std::string tone = MinigameTest::secondsLongSound();
    for (const char* sound : {"sfx_pair_select", "sfx_wrong_pair", "sfx_right_pair", "sfx_part_movement",
                              "sfx_chain_shuffle", "sfx_assembly_win"})
        fixture.files["sound/sfx/minigames/pz06_assembly_room_door/" + std::string(sound) + ".ogg"] = tone;
    return fixture;
}

const FixtureMinigameData& fixtureData()
{
    // Built on the first call and kept for the whole run, so the tests share one set of data while
    // each has a game of its own.
    static const FixtureMinigameData data(doorFixture());
    return data;
}

const std::string soundFolder = "/sound/sfx/minigames/pz06_assembly_room_door/";
// Compared as a whole with the probe's entries; the path contains the minigame name given in
// doorFixture().
const std::string noFit = "ShowReactiveTooltip game/minigames/assembly_room_door/reactives/no_fit";

// A test begins with the fixture minigame already entered. The helpers look up the state, the
// model and the scene objects anew on each call, so their results need not be kept from one frame
// to the next.
class AssemblyRoomDoorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        MinigameTest::enterFixtureMinigame(game_);
        // A fatal failure inside a called function ends only that function, so it has to be asked
        // for here. Failing in SetUp keeps the test body from running.
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_NE(puzzle(), nullptr);
        // Drops what entering the minigame recorded, so the counts in a test start from nothing.
        MinigameTest::HudProbe::seen().clear();
    }

    Puzzle* puzzle() const { return active<Puzzle>(game_); }
    Gamecore::Puzzles::AssemblyRoomDoor::Model& model() const
    {
        // The cast is unchecked; it holds because the fixture names assembly_room_door as its
        // minigame.
        return static_cast<Gamecore::Puzzles::AssemblyRoomDoor::Model&>(MinigameTest::fixtureModel(game_));
    }

    // The picture named by the item's file name without ".png".
    SceneObject2d* object(const std::string& picture) const
    {
        // A node's name is the item's tex value including the extension, and the match is made on
        // its CRC.
        const CrcString name((picture + ".png").c_str());
        Scene2d* scene = puzzle()->getSection()->getScene();
        // Only direct children of the world are searched. A missing name and a node of another
        // type both give null.
        for (SceneNode& node : scene->getWorld().getChildren())
            if (node.getName() == name)
                return dynamic_cast<SceneObject2d*>(&node);
        return nullptr;
    }

    // Clicks the middle of the named item's picture.
    void click(const char* name)
    {
        const SceneObject2d* item = object(name);
        // Ends click() only: the calling test goes on, with the failure recorded.
        ASSERT_NE(item, nullptr) << name;
        // The position is the picture's upper left corner, so half its size is added: a at 300,100
        // is clicked at 364,116.
        const int x = int(item->getPosition().x) + 64;
        const int y = int(item->getPosition().y) + 16;
        // Press and release fall in separate frames, so the game gets to handle each on its own.
        game_.pushButton(true, SDL_BUTTON_LEFT, x, y);
        game_.step(frame);
        game_.pushButton(false, SDL_BUTTON_LEFT, x, y);
        game_.step(frame);
    }

    // The cursor shown with the pointer on the middle of the named item's picture.
    std::string cursorOver(const char* name)
    {
        const SceneObject2d* item = object(name);
        // Fatal assertions need a function returning void, so a missing item is told by a text
        // that equals no expected cursor.
        if (!item)
            return "no item";
        return MinigameTest::cursorShownAt(game_, int(item->getPosition().x) + 64, int(item->getPosition().y) + 16);
    }

    // Until a slide under way has ended.
    void settle()
    {
        ASSERT_TRUE(LocationPlay::stepUntil(
            game_, [&] { return puzzle()->getDoors().getMode() == DoorsController::Mode::Idle; }, 60));
    }

    bool played(const std::string& sound) const
    {
        // The names compared have a leading slash and no .ogg. Only what is playing now is listed,
        // and as the tones are long, one started by an earlier click still counts.
        const Strings sounds = MinigameTest::soundsPlaying(game_);
        return std::find(sounds.begin(), sounds.end(), soundFolder + sound) != sounds.end();
    }

    // Mutable, so that const helpers such as played() can pass the game on as a non-const object.
    mutable GameHarness game_{fixtureData().options()};
};

TEST_F(AssemblyRoomDoorTest, RowsAreLaidOutStaggeredFromTheCentres)
{
    // On the left, b is at 300 - 140 = 160, the second row starts at 300 - 20 = 280 and d follows
    // at 140. On the right the first row is the shifted one: 600 + 20 = 620, then 760.
    const std::map<std::string, float> x = {{"a", 300}, {"b", 160}, {"c", 280}, {"d", 140},
                                            {"e", 620}, {"f", 760}, {"g", 600}, {"h", 740}};
    for (const auto& [name, left] : x)
    {
        const SceneObject2d* normal = object(name);
        const SceneObject2d* highlight = object(name + "_hl");
        ASSERT_NE(normal, nullptr) << name;
        ASSERT_NE(highlight, nullptr) << name;
        EXPECT_EQ(normal->getPosition().x, left) << name;
        EXPECT_EQ(highlight->getPosition().x, left) << name;
        EXPECT_TRUE(normal->isEnabled());
        EXPECT_FALSE(highlight->isEnabled());
        EXPECT_EQ(highlight->getAlphaBase(), 0.5f);
    }
    EXPECT_TRUE(puzzle()->getSection()->isSceneDrawnByMinigame());
    EXPECT_EQ(model().rowItemCounts_, (Counts{2, 2, 2, 2}));
    EXPECT_EQ(Harness::errors(game_), "");
}

TEST_F(AssemblyRoomDoorTest, ARightPairLeavesAndItsRowsSlideOneStepInward)
{
    click("a");
    EXPECT_TRUE(object("a_hl")->isEnabled());
    EXPECT_TRUE(played("sfx_pair_select"));
    click("g");
    EXPECT_FALSE(object("a")->isEnabled());
    EXPECT_FALSE(object("g")->isEnabled());
    EXPECT_TRUE(played("sfx_right_pair"));
    EXPECT_TRUE(played("sfx_part_movement"));
    // The left rows are counted first: a leaves row 0, and g, in the second right row, leaves row
    // 3.
    EXPECT_EQ(model().rowItemCounts_, (Counts{1, 2, 2, 1}));
    EXPECT_EQ(MinigameTest::HudProbe::timesSeen(noFit), 0u) << "a pair that fits says nothing";
    settle();
    // b goes from 160 to 300 and h from 740 to 600, the places of the removed fronts.
    EXPECT_EQ(object("b")->getPosition().x, 300.0f);
    EXPECT_EQ(object("h")->getPosition().x, 600.0f);
    EXPECT_EQ(object("d")->getPosition().x, 140.0f) << "the other rows stay";

    // A wrong pair moves nothing, and says that it does not fit.
    click("b");
    // b has the id 2 and e the id 3.
    click("e");
    EXPECT_TRUE(played("sfx_wrong_pair"));
    EXPECT_EQ(MinigameTest::HudProbe::timesSeen(noFit), 1u);
    EXPECT_FALSE(object("b_hl")->isEnabled());
    EXPECT_EQ(model().rowItemCounts_, (Counts{1, 2, 2, 1}));
    EXPECT_EQ(Harness::errors(game_), "");
}

// Only a row's front takes a click, and none while a pair's rows slide:
// steps played one after the other.
TEST_F(AssemblyRoomDoorTest, TheCursorShowsWhichItemsTakeAClick)
{
    // Each step builds on the ones before it. Clicking a and then g makes a pair, so the fifth
    // step looks at c, a front whose own row does not move, before the slide is over. Only there
    // is settled false, since waiting would end the very state being tested.
    const struct
    {
        const char* name;
        const char* click;
        bool settled;
        const char* over;
        const char* cursor;
    } steps[] = {
        {"a front", nullptr, true, "a", "interact"},
        {"a front of the right door", nullptr, true, "e", "interact"},
        {"an item behind a front", nullptr, true, "b", "idle"},
        {"the selected front", "a", true, "a", "interact"},
        {"a front while a pair's rows slide", "g", false, "c", "idle"},
        {"the item come to the front", nullptr, true, "b", "interact"},
    };
    for (const auto& step : steps)
    {
        SCOPED_TRACE(step.name);
        if (step.click)
            click(step.click);
        if (step.settled)
            settle();
        EXPECT_EQ(cursorOver(step.over), step.cursor);
    }
}

TEST_F(AssemblyRoomDoorTest, ADeadEndIsToldOnceAndTheResetButtonFillsTheRowsAgain)
{
    // The right fronts that remain, e with id 3 and g with id 1, match nothing. Settling between
    // the clicks matters because clicks are refused during a slide.
    for (const char* name : {"a", "c", "b", "d"})
    {
        click(name);
        settle();
    }
    EXPECT_EQ(model().rowItemCounts_, (Counts{0, 0, 2, 2}));
    EXPECT_TRUE(puzzle()->getDoors().hasNoMatches());
    // Told once, however often the dead end is found again.
    game_.step(frame, 5);
    const auto* bubbles = active<FsmStates::LocationStates::BubbleStates::FreeReactive>(game_);
    ASSERT_NE(bubbles, nullptr);
    EXPECT_EQ(bubbles->getTexts().size(), 1u);

    const Gui::Widget* button = puzzle()->getResetGui().getRootWidget().findWidget(CrcString("reset_button"), false);
    ASSERT_NE(button, nullptr);
    Harness::click(game_, *button);
    game_.step(frame, 3);
    EXPECT_TRUE(played("sfx_chain_shuffle"));
    EXPECT_EQ(model().rowItemCounts_, (Counts{2, 2, 2, 2}));
    ASSERT_NE(puzzle(), nullptr);
    EXPECT_TRUE(object("a")->isEnabled());
    // b had slid to 300 before it was paired; 160 is its place behind a.
    EXPECT_EQ(object("b")->getPosition().x, 160.0f);
    EXPECT_FALSE(puzzle()->getDoors().hasNoMatches());
}

TEST_F(AssemblyRoomDoorTest, AHintPointsAtTheCentresOfAMatchingPair)
{
    click("a");
    click("c");
    settle();
    // Fronts left: 2, 2, 3, 1: only the left door's 2s match.
    Harness::post(game_, HudEvents::HintRequested());
    game_.step(frame);
    const Strings& seen = MinigameTest::HudProbe::seen();
    // b has slid to 300,100 and d to 280,200; half a picture further are 364,116 and 344,216. The
    // entries are counted, not compared in sequence, so either may be pointed at first.
    EXPECT_EQ(std::count(seen.begin(), seen.end(), "PlayHintVfx 0 at 364,116"), 1);
    EXPECT_EQ(std::count(seen.begin(), seen.end(), "PlayHintVfx 0 at 344,216"), 1);
    EXPECT_EQ(std::count(seen.begin(), seen.end(), "NotifyHintUsed"), 1);
}

TEST_F(AssemblyRoomDoorTest, ASkipClearsTheDoorsAndOpensThePipesDuringThePause)
{
    Harness::post(game_, GameEvents::SkipMinigame());
    game_.step(frame, 2);
    // The model counts as solved within two frames, but as finished only after the pause that
    // follows.
    EXPECT_TRUE(model().isSolved());
    EXPECT_FALSE(model().isFinished());
    EXPECT_TRUE(played("sfx_assembly_win"));
    // h stands behind g, so its going marks a late point of the clearing; the loop then asks the
    // same of all items.
    ASSERT_TRUE(LocationPlay::stepUntil(
        game_, [&] { return !object("h")->isEnabled(); }, 60));
    for (const char* name : {"a", "b", "c", "d", "e", "f", "g", "h"})
        EXPECT_FALSE(object(name)->isEnabled()) << name;
    ASSERT_EQ(puzzle()->getLeftPipes().size(), 1u);
    // The left pipe starts at 50 and slides toward -x, the right one at 800 toward +x, by 100 at
    // most. Only the direction is tested, because the distance covered so far depends on the
    // frames already run.
    EXPECT_LT(puzzle()->getLeftPipes()[0].getSegments()[0].position.x, 50.0f);
    EXPECT_GT(puzzle()->getRightPipes()[0].getSegments()[0].position.x, 800.0f);
    ASSERT_TRUE(LocationPlay::stepUntil(
        game_, [&] { return model().isFinished(); }, 60));
}
}
}
