// The pole played in a fixture section of the running game.
#include "game/src/spec/minigames/27_electric_pole/fsm/fsm_pz27.h"
#include "game/src/spec/minigames/27_electric_pole/gamecore/gamecore_pz27.h"

#include "game/src/fsm/game_events.h"
#include "game/src/fsm/location/puzzles/tests/attic_safe.h"
#include "game/src/fsm/location/puzzles/tests/fixture_play.h"
#include "game/src/fsm/location/tests/location_play.h"
#include "game/src/fsm/root_base.h"

#include "engine/internals/engine/scene2d.h"
#include "engine/internals/engine/scene_object2d.h"
#include "engine/internals/engine/scene_textured_line2d.h"
#include "game/src/gamecore/section.h"
#include "game/src/spec/root.h"
#include "game/src/spec/spec_fsm_config.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <vector>

namespace ElectricPoleTests
{
using namespace FsmStates::LocationStates::Puzzles::ElectricPole;
using Gamecore::Puzzles::ElectricPole::Cell;
using Gamecore::Puzzles::ElectricPole::Model;
using Gamecore::Puzzles::ElectricPole::Table;
using LocationPlay::active;
using LocationPlay::frame;
using MinigameTest::HudProbe;
using MinigameTest::Point;
using Strings = std::vector<std::string>;

// on_finish.lua in the fixture raises an error with this text, so counting it in the game's log
// counts how often the script has run.
const char* const finishMark = "pole on_finish ran";

// Indexed by pin number: poleScene() puts the node of pin i at pins[i] and the tests click the
// same coordinates. The expected lengths and crossings below come from these numbers, so moving a
// pin changes them.
const Point pins[] = {{150, 150}, {150, 450}, {350, 150}, {350, 450}, {550, 100}, {550, 500}, {750, 200}, {750, 400}};
const Point emptySpace{450, 300};
const std::string remarkPrefix = "ShowReactiveTooltip game/minigames/electric_pole/reactives/";
const std::string noPinText = remarkPrefix + "drop_off_a_pin";

// Fixed connectors anchored on 0 and 1, their ends belonging on 2 and 3;
// free connector 2 from 4, 7 to 2, 6 and free connector 3 from 2, 3, 5 to
// 5, 3, 7; the finals are 6 and 7.
std::string poleConfig()
{
    // after_solved_idle_time is kept at half a second so that the solved test reaches Solved
    // within the forty frames it runs.
    return "<config><scripts><on_enter src=''/><on_exit src=''/><on_finish src='on_finish.lua'/><on_help src=''/>"
           "</scripts><skip allow_after_seconds='10'/><after_solved_idle_time value='0.5'/>"
           // Loaded with the section, as the game's own folder is when the file lies there.
           "<extra_resource_dependencies><dir src='/sound/sfx/minigames/pz27_electric_pole'/>"
           "<dir src='/minigames/pz27_electric_pole'/>"
           "</extra_resource_dependencies><pins count='8' source='0;1' final='6;7'/>"
           "<fixed_connectors pins='0;1' final='2;3'/><free_connectors><connector pins='4;7' final='2;6'/>"
           "<connector pins='2;3;5' final='5;3;7'/></free_connectors></config>";
}

// The nodes share one picture, so a test tells them apart only by name and position.
std::string object(const std::string& name, Point at, int z)
{
    return "<object2d name='" + name +
           "'><texture src='/scenes/attic/shard.png'/><pivot x='12' y='12'/>"
           "<position x='" +
           std::to_string(at.x) + "' y='" + std::to_string(at.y) + "' z='" + std::to_string(z) + "'/></object2d>";
}

// Without the last pin the loop stops at pin06 while poleConfig() still counts eight pins, which
// is how a test gets a scene the view refuses.
std::string poleScene(bool withLastPin = true)
{
    std::string scene = "<scene>";
    // Node names carry two digits, so pin 7 is "pin07". The "connector" node that the view copies
    // lies at -100, -100, away from every place the tests click.
    for (int i = 0; i < (withLastPin ? 8 : 7); ++i)
        scene += object((i < 10 ? "pin0" : "pin") + std::to_string(i), pins[i], 5);
    return scene + object("connector", {-100, -100}, 5) + object("final_fx", {900, 700}, 4) + "</scene>";
}

// Reads the whole file as bytes. A file that cannot be opened gives an empty string and no failure
// here.
std::string sampleFile(const std::string& path)
{
    std::ifstream in(std::filesystem::path(ORB_GAME_DATA_DIR) / "resources" / path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The sound constants are paths without an extension, while the fixture's files need one.
std::string soundFile(const char* name)
{
    return std::string(name) + ".ogg";
}

MinigameTest::FixtureMinigame fixture(bool withLastPin)
{
    // The sounds last for seconds so that a test can still count them some frames after they
    // start. winSound loses its first character here because the fixture's file paths start
    // without a slash.
    return {"electric_pole",
            poleConfig(),
            poleScene(withLastPin),
            {{"minigames/fixture/on_finish.lua", std::string("error(\"") + finishMark + "\")\n"},
             // 64 by 16.
             {"minigames/pz27_electric_pole/resources/wire.png", sampleFile("scenes/attic/beam.png")},
             {"minigames/pz27_electric_pole/resources/sparks.pset",
              "<particle_set><particle src='/particles/backgrounds/pz05_spark.psysl' run_time='0.15'/>"
              "</particle_set>"},
             {soundFile(Puzzle::takeSound), MinigameTest::secondsLongSound()},
             {soundFile(Puzzle::connectedSound), MinigameTest::secondsLongSound()},
             {soundFile(Puzzle::leaveSound), MinigameTest::secondsLongSound()},
             {soundFile(Puzzle::sparkSound), MinigameTest::secondsLongSound()},
             {soundFile(Puzzle::winSound).substr(1), MinigameTest::secondsLongSound()}}};
}

// Built on the first call and shared by every test that passes no data of its own to start().
const MinigameTest::FixtureMinigameData& poleData()
{
    static const MinigameTest::FixtureMinigameData data(fixture(true));
    return data;
}

// Gives a Cell rather than a number, so a comparison with getPin() also fails when the point is
// loose.
Cell pin(std::uint32_t index)
{
    return index;
}

// The cell of a point that hangs on no pin.
const Cell loose = std::nullopt;

// Tests act through clicks at screen positions and events, then read the outcome from the model,
// the view's nodes, the HUD probe and the sounds playing. A PointRef is the pair of connector
// index and point index within that connector.
class ElectricPoleTest : public MinigameTest::FixturePlay<Puzzle, Model>
{
protected:
    // setUp may change the model for the entry, as the tests of a shared pin and of a finished
    // pole do.
    void start(const std::function<void(Model&)>& setUp = {},
               const MinigameTest::FixtureMinigameData& data = poleData())
    {
        FixturePlay::start(data, setUp);
    }

    // Needs a scene with all its pins: without them puzzle().view() is null, and a test has to
    // look at that pointer itself.
    PoleView& view() const { return *puzzle().view(); }

    // Reads where the node is now rather than where its pin is, so it also finds a loose end
    // beside its anchor and a point in the hand. After a change to the model it is right only once
    // the view has been updated.
    Point pointAt(PointRef point) const
    {
        const Vector3& at = view().connectors()[point.first].pointNodes[point.second]->getPosition();
        return {int(at.x), int(at.y)};
    }

    // Picks the point up by its node.
    void take(PointRef point)
    {
        // A failed ASSERT in this helper ends only the helper; the calling test carries on with
        // its next line.
        click(pointAt(point));
        ASSERT_NE(active<Move>(*game_), nullptr);
        ASSERT_EQ(puzzle().dragged(), point);
    }

    // A drop is a second click, not the release of a drag, so take() has to come first.
    void dropOn(std::size_t index) { click(pins[index]); }

    // Back to the start layout: the reset enters the puzzle anew.
    void restart()
    {
        // Two frames let the puzzle be entered again before the state is checked; cases that share
        // one running game rely on this to start from the same table.
        model().reset();
        frames(2);
        ASSERT_NE(active<Idle>(*game_), nullptr);
    }

    std::size_t playing(const char* sound) const { return MinigameTest::timesPlaying(*game_, sound); }

    // The section's view lock is held while the tree is counted and released on return. The
    // section is reached through the puzzle, so a test that leaves the puzzle keeps its own
    // reference to the section.
    std::size_t sceneNodes() const
    {
        Gamecore::Section& section = *puzzle().getSection();
        const std::lock_guard lock(section.getViewLock());
        return section.getScene()->getWorld().countSubtreeNotMarked();
    }
};

TEST_F(ElectricPoleTest, EnteringHangsEveryPointOnItsPinAndTilesTheWires)
{
    start();
    EXPECT_TRUE(puzzle().isInitialised());
    EXPECT_EQ(Harness::errors(*game_), "");
    const std::vector<PoleView::ConnectorView>& connectors = view().connectors();
    ASSERT_EQ(connectors.size(), 4u);
    // A fixed connector has its anchor and one end, the free ones as many points as the config
    // lists pins. Each wire joins two neighbours, so there is one wire fewer than points.
    const std::size_t points[] = {2, 2, 2, 3};
    for (std::size_t c = 0; c < connectors.size(); ++c)
    {
        EXPECT_EQ(connectors[c].pointNodes.size(), points[c]);
        EXPECT_EQ(connectors[c].wireLines.size(), points[c] - 1);
    }
    const auto at = [&](std::size_t c, std::size_t q) { return connectors[c].pointNodes[q]->getPosition(); };
    EXPECT_EQ(at(2, 1), Vector3(750, 400, 5));
    EXPECT_EQ(at(3, 0), Vector3(350, 150, 5));
    // The anchor at 150, 150 puts its loose end at 180, 120, which is 30 more in x and 30 less in
    // y. The anchor at 150, 450 gives 180, 420 in the same way.
    EXPECT_EQ(at(0, 1), Vector3(180, 120, 5)) << "a loose end hangs beside its anchor";
    EXPECT_EQ(at(1, 1), Vector3(180, 420, 5));

    // The wire from pin 4 to pin 7, 360.6 long and 16 high, on a 64 by 16 picture.
    SceneTexturedLine2d& wire = *connectors[2].wireLines[0];
    // A wire starts at its first point and its width is the distance to the second; it lies at z 0
    // while the resting points are at z 5.
    EXPECT_EQ(wire.getPosition(), Vector3(550, 100, 0));
    EXPECT_NEAR(wire.getWidth(), std::sqrt(200.0f * 200.0f + 300.0f * 300.0f), 1e-3f);
    EXPECT_FLOAT_EQ(wire.getHeight(), 16.0f);
    // One copy of the picture is 64 / 16 = 4 wire heights long. The wire is 360.6 / 16 = 22.5
    // heights long, so the picture repeats about 5.6 times.
    EXPECT_NEAR(wire.getTexCoords().z, wire.getWidth() / 16.0f / 4.0f, 1e-4f);
    EXPECT_FALSE(view().finalFx()->isEnabled());
}

TEST_F(ElectricPoleTest, OnlyPointsOffTheAnchorsAreTakenUp)
{
    start();
    // The handler answers through the pointer. An empty string here means that nothing answered,
    // which differs from the "idle" cursor.
    const auto cursorAt = [&](Point at) {
        std::optional<CrcString> cursor;
        game_->root().getFsm().processEvent(LocationEvents::UpdateCursor(at.x, at.y, &cursor));
        return cursor ? cursor->text : std::string();
    };
    EXPECT_EQ(cursorAt(pins[5]), "interact");
    EXPECT_EQ(cursorAt(pointAt({0, 1})), "interact");
    EXPECT_EQ(cursorAt(pins[6]), "idle") << "no point on it";
    // Two anchors, a pin without a point and a spot without a pin: none may lead out of Idle.
    for (const Point at : {pins[0], pins[1], pins[6], emptySpace})
    {
        click(at);
        EXPECT_NE(active<Idle>(*game_), nullptr) << at.x << "," << at.y;
    }
    EXPECT_EQ(playing(Puzzle::takeSound), 0u);
}

// A fixed end hung on a free point's pin: a click on the pin itself takes
// the end drawn on top, the same one a click on the clamps takes.
TEST_F(ElectricPoleTest, APinWithTwoEndsGivesTheTopOneWhereverItIsClicked)
{
    // Connector 3 starts with its first point on pin 2, so this puts a second end there. The model
    // allows it, since a fixed connector's end may share a pin with a free point.
    start([](Model& entered) { entered.setPin(0, 1, 2u); });
    ASSERT_EQ(model().getPin(3, 0), pin(2));
    Gamecore::Section& section = *puzzle().getSection();
    SceneObject2d* top = nullptr;
    SceneObject2d* pinNode = nullptr;
    {
        // The lock covers only the look-up in the scene and is released at the end of the block,
        // before the click is processed.
        const std::lock_guard lock(section.getViewLock());
        top = view().scene().pickObject2dAt(unsigned(pins[2].x), unsigned(pins[2].y));
        pinNode = section.getScene()->getWorld().findNode(CrcString("pin02"))->asObject2d();
    }
    const std::optional<PointRef> shown = view().findPointNode(top);
    ASSERT_TRUE(shown);
    // Sent with the pin's node as the object hit, where an ordinary click would find the point
    // drawn above it. The puzzle must still settle on the point that pickObject2dAt found.
    game_->root().getFsm().processEvent(MinigameEvents::Obj2dClick(pinNode, pins[2].x, pins[2].y));
    frames();
    ASSERT_NE(active<Move>(*game_), nullptr);
    EXPECT_EQ(puzzle().dragged(), shown);
    // Whichever of the two ends was on top, the one left behind must not have moved in the model.
    const PointRef other = *shown == PointRef(0, 1) ? PointRef(3, 0) : PointRef(0, 1);
    EXPECT_EQ(model().getPin(other.first, other.second), pin(2)) << "the other end stays on the pin";
}

TEST_F(ElectricPoleTest, AHeldPointFollowsTheCursorAndARightPressPutsItBack)
{
    start();
    take({3, 1});
    EXPECT_EQ(playing(Puzzle::takeSound), 1u);
    moveTo(emptySpace);
    EXPECT_EQ(pointAt({3, 1}).x, emptySpace.x);
    // The held node goes from z 5 to z 0 while it follows the cursor.
    EXPECT_EQ(view().connectors()[3].pointNodes[1]->getPosition().z, 0.0f);
    // Wire 1 joins points 1 and 2. Point 2 stays on pin 5 at 550, 500 and the held point is at
    // 450, 300, so the length is hypot(100, 200), about 223.6.
    EXPECT_NEAR(view().connectors()[3].wireLines[1]->getWidth(), std::hypot(550.0f - 450.0f, 500.0f - 300.0f), 1e-3f)
        << "the wires at the held point follow it";
    std::optional<CrcString> cursor;
    game_->root().getFsm().processEvent(LocationEvents::UpdateCursor(emptySpace.x, emptySpace.y, &cursor));
    EXPECT_EQ(cursor->text, "holding");

    game_->pushButton(true, SDL_BUTTON_RIGHT, emptySpace.x, emptySpace.y);
    frames(2);
    EXPECT_NE(active<Idle>(*game_), nullptr);
    EXPECT_EQ(puzzle().dragged(), std::nullopt);
    // A free connector must have all its points on pins, so a right press returns the point to the
    // pin it came from.
    EXPECT_EQ(model().getPin(3, 1), pin(3));
    EXPECT_EQ(pointAt({3, 1}).x, 350);
    EXPECT_EQ(playing(Puzzle::leaveSound), 1u);

    // The frame after setPin() moves the end's node to pin 6; take() clicks where the node is and
    // would otherwise miss the new place.
    model().setPin(0, 1, 6u);
    frames();
    take({0, 1});
    game_->pushButton(true, SDL_BUTTON_RIGHT, emptySpace.x, emptySpace.y);
    frames(2);
    EXPECT_EQ(model().getPin(0, 1), loose) << "a fixed connector's end comes off";
    EXPECT_EQ(pointAt({0, 1}).x, 180);
}

// Each drop from the start layout, the table set up first where given.
TEST_F(ElectricPoleTest, ADropThatSparksOrBreaksTheRulesKeepsThePointInTheHand)
{
    start();
    // The first case runs from the anchor at 150, 150 to pin 6 at 750, 200. It crosses connector
    // 3's wire near 350, 167 and connector 2's near 609, 188, hence two sparks. In the third case
    // connector 0's end is already on pin 4, so an end on pin 7 would give connector 2, lying on 4
    // and 7, a second fixed point. In the fourth, connector 2 would lie on 6 and 7, both final
    // pins.
    const struct
    {
        const char* name;
        // Cells written straight into the model after the restart, past the rules that a drop has
        // to meet.
        std::vector<std::pair<PointRef, Cell>> before;
        PointRef held;
        // With no target the click goes to releasedAt, which is otherwise unused.
        std::optional<std::size_t> target;
        Point releasedAt;
        bool placed;
        // Checked twice, as particle nodes added to the scene and as spark sounds started.
        std::size_t sparks;
        // Nothing to spark at: words say where it goes.
        bool told = false;
        // The words saying why a drop on a pin is refused.
        const char* remark = nullptr;
    } cases[] = {
        {"a loose end across two wires", {}, {0, 1}, 6, {}, false, 2, false, "wire_crosses"},
        {"a free point onto another free point", {}, {3, 2}, 7, {}, false, 1, false, "pin_taken"},
        {"a loose end that would make a wire touch two fixed points, across a wire",
         {{{0, 1}, pin(4)}},
         {1, 1},
         7,
         {},
         false,
         2,
         false,
         "two_feeds"},
        {"a free wire onto both final pins", {}, {2, 0}, 6, {}, false, 1, false, "two_lamp_pins"},
        {"over empty space", {}, {3, 0}, std::nullopt, emptySpace, false, 0, true},
        {"over an anchor's pin", {}, {3, 0}, std::nullopt, pins[1], false, 0, true},
        {"a free point to a free pin", {}, {2, 1}, 6, {}, true, 0},
        {"a loose end onto a free point's pin", {}, {0, 1}, 2, {}, true, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        restart();
        for (const auto& [cell, value] : c.before)
            model().setPin(cell.first, cell.second, value);
        frames();
        // Taken after the set-up, so a refused drop is compared with the table it was tried on.
        const Table before = model().getConnections();
        // Sounds of earlier cases may still be playing, so each case checks the increase and not
        // the total.
        const std::size_t sparks = playing(Puzzle::sparkSound);
        const std::size_t connected = playing(Puzzle::connectedSound);
        take(c.held);
        // Drops the HUD calls of earlier cases and of the pick-up, leaving only what this drop
        // says.
        HudProbe::seen().clear();
        const std::size_t nodes = sceneNodes();
        click(c.target ? pins[*c.target] : c.releasedAt);
        // Counted before the further frames run, since the spark particles have a run time of only
        // 0.15.
        EXPECT_EQ(sceneNodes() - nodes, c.sparks) << "a node of particles for each spark";
        frames();
        EXPECT_EQ(playing(Puzzle::sparkSound) - sparks, c.sparks);
        EXPECT_EQ(playing(Puzzle::connectedSound) - connected, c.placed ? 1u : 0u);
        EXPECT_EQ(HudProbe::timesSeen(noPinText), c.told ? 1u : 0u);
        // Every remark is looked for in every case, so a refusal given for the wrong reason fails
        // as well as a missing one.
        for (const char* remark : {"wire_crosses", "pin_taken", "two_feeds", "two_lamp_pins"})
            EXPECT_EQ(HudProbe::timesSeen(remarkPrefix + remark), c.remark && remark == std::string(c.remark) ? 1u : 0u)
                << remark;
        if (c.placed)
        {
            EXPECT_NE(active<Idle>(*game_), nullptr);
            EXPECT_EQ(model().getPin(c.held.first, c.held.second), pin(std::uint32_t(*c.target)));
            EXPECT_EQ(pointAt(c.held).x, pins[*c.target].x);
        }
        else
        {
            EXPECT_NE(active<Move>(*game_), nullptr);
            // A refused drop changes no cell, and the held point keeps its old pin in the model
            // until a drop succeeds.
            EXPECT_EQ(model().getConnections(), before);
        }
    }
    EXPECT_EQ(Harness::errors(*game_), "");
}

TEST_F(ElectricPoleTest, SolvedByClicksThePoleLightsAndItsWinLoopPlaysUntilItIsLeft)
{
    start();
    // The order matters: connector 3 must leave pin 2 before connector 2 can take it. Connector 2
    // ends on 2 and 6, fed by connector 0's end on 2; connector 3 ends on 7, 3 and 5, fed by
    // connector 1's end on 3. That last row is the reverse of the config's 5, 3, 7, and the pole
    // is solved all the same.
    const struct
    {
        PointRef point;
        std::size_t pin;
    } moves[] = {{{2, 1}, 6}, {{3, 0}, 7}, {{2, 0}, 2}, {{0, 1}, 2}, {{1, 1}, 3}};
    for (const auto& move : moves)
    {
        take(move.point);
        dropOn(move.pin);
        frames();
    }
    EXPECT_EQ(playing(Puzzle::sparkSound), 0u);
    EXPECT_TRUE(model().isSolved());
    ASSERT_NE(active<SolvedIdle>(*game_), nullptr);
    EXPECT_TRUE(view().finalFx()->isEnabled());
    EXPECT_EQ(playing(Puzzle::winSound), 1u);
    // Enough frames for SolvedIdle to give way to Solved and for on_finish to run, which must
    // happen once.
    frames(40);
    ASSERT_NE(active<Solved>(*game_), nullptr);
    EXPECT_EQ(game_->log().count(finishMark), 1u);
    EXPECT_EQ(playing(Puzzle::winSound), 1u) << "one loop through the solved sequence";

    Harness::post(*game_, LocationEvents::GotoSection("attic", false, false));
    // The puzzle is gone while its loop still counts as playing; only later frames bring the count
    // to zero.
    ASSERT_TRUE(LocationPlay::stepUntil(*game_, [&] { return active<Puzzle>(*game_) == nullptr; }));
    EXPECT_EQ(playing(Puzzle::winSound), 1u) << "fading out";
    frames(40);
    EXPECT_EQ(playing(Puzzle::winSound), 0u);
}

TEST_F(ElectricPoleTest, TheHintFliesFromTargetPinToTargetPinAndComesBack)
{
    start();
    Harness::post(*game_, HudEvents::HintRequested());
    frames();
    ASSERT_NE(active<Hint>(*game_), nullptr);
    // Connector 0 is the first that differs from its solution, pins 0 and 2. The hint therefore
    // starts at pin 0, at 150, 150, and the next flight goes to pin 2, at 350, 150.
    EXPECT_EQ(HudProbe::hintsSeen(), (Strings{"NotifyHintUsed", "PlayHintVfx 0 at 150,150"}));
    const float flight = static_cast<FsmStates::Root&>(game_->root()).getSpecConfig().hintsVfx_.moveTime;
    HudProbe::seen().clear();
    // The flight time rounded up to whole frames, with two to spare so that its arrival is
    // handled.
    frames(int(std::ceil(flight / frame)) + 2);
    EXPECT_EQ(HudProbe::hintsSeen(), Strings{"PlayHintVfx 0 at 350,150"});
    HudProbe::seen().clear();
    ASSERT_TRUE(LocationPlay::stepUntil(*game_, [&] { return active<Idle>(*game_) != nullptr; }));
    // Connector 0 has only two target pins, so the way back to Idle shows no further effect.
    EXPECT_EQ(HudProbe::hintsSeen(), Strings{});

    // With every connector on its pins there is nothing to hint, and nothing is spent.
    for (std::size_t c = 0; c < model().getNumConnectors(); ++c)
    {
        const auto row = model().getSolutionRow(c);
        for (std::size_t q = 0; q < row.size(); ++q)
            model().setPin(c, q, row[q]);
    }
    // Taking an end off and putting it back leaves the table as it was, and there must still be
    // nothing to hint.
    model().setPin(1, 1, loose);
    model().setPin(1, 1, pin(3));
    // Connector 3 now reads 7, 3, 5 against a solution of 5, 3, 7. findHintTarget() accepts a row
    // in either direction, so this connector counts as done too.
    model().setPin(3, 0, pin(7));
    model().setPin(3, 2, pin(5));
    Harness::post(*game_, HudEvents::HintRequested());
    frames();
    EXPECT_EQ(HudProbe::hintsSeen(), Strings{});
}

TEST_F(ElectricPoleTest, ASkipWhileAPointIsHeldOrAHintFliesLaysTheSolution)
{
    start();
    take({3, 0});
    Harness::post(*game_, GameEvents::SkipMinigame());
    frames(2);
    ASSERT_NE(active<SolvedIdle>(*game_), nullptr);
    EXPECT_EQ(puzzle().dragged(), std::nullopt);
    // The solution of connector 3 begins with pin 5, at x 550, while the point was taken from pin
    // 2 at x 350. The view has to be redrawn after the skip to show this.
    EXPECT_EQ(pointAt({3, 0}).x, 550) << "redrawn on its pin of the solution";

    restart();
    Harness::post(*game_, HudEvents::HintRequested());
    frames();
    ASSERT_NE(active<Hint>(*game_), nullptr);
    Harness::post(*game_, GameEvents::SkipMinigame());
    frames(2);
    ASSERT_NE(active<SolvedIdle>(*game_), nullptr);
    const float flight = static_cast<FsmStates::Root&>(game_->root()).getSpecConfig().hintsVfx_.moveTime;
    HudProbe::seen().clear();
    // Waits longer than the flight would have lasted; an arrival still being listened to would add
    // a second effect.
    frames(int(std::ceil(flight / frame)) + 2);
    EXPECT_EQ(HudProbe::hintsSeen(), Strings{}) << "the flight under way reports to nobody";
}

TEST_F(ElectricPoleTest, AFinishedPoleEnteredAgainRestsSolvedWithItsWinLoop)
{
    // skip() lays the solution and finish() marks the puzzle as finished, so the entry goes
    // straight to Solved. The win loop starts again, but on_finish does not run a second time.
    start([](Model& entered) {
        entered.skip();
        entered.finish();
    });
    EXPECT_NE(active<Solved>(*game_), nullptr);
    EXPECT_TRUE(view().finalFx()->isEnabled());
    EXPECT_EQ(playing(Puzzle::winSound), 1u);
    EXPECT_EQ(game_->log().count(finishMark), 0u);
}

// Each entry builds its nodes anew and each exit takes them away.
TEST_F(ElectricPoleTest, EnteringAndLeavingAHundredTimesLeavesNoCreatedNodeBehind)
{
    start();
    // Counted after the first entry, so it includes that entry's own nodes; a hundred more entries
    // must come back to the same number.
    const std::size_t entered = sceneNodes();
    for (int i = 0; i < 100; ++i)
    {
        Harness::post(*game_, GameEvents::ReinitMinigame());
        frames();
    }
    frames();
    ASSERT_NE(active<Idle>(*game_), nullptr);
    EXPECT_EQ(sceneNodes(), entered);
    // Fetched while the puzzle is still active, because after the move to another section it can
    // no longer be asked for its own.
    Gamecore::Section& section = *puzzle().getSection();
    Harness::post(*game_, LocationEvents::GotoSection("attic", false, false));
    ASSERT_TRUE(LocationPlay::stepUntil(*game_, [&] { return active<Puzzle>(*game_) == nullptr; }));
    frames(2);
    const std::lock_guard lock(section.getViewLock());
    // Nine points and five wires were the pole's own.
    EXPECT_EQ(section.getScene()->getWorld().countSubtreeNotMarked(), entered - 14);
    EXPECT_EQ(Harness::errors(*game_), "");
}

TEST_F(ElectricPoleTest, AScenesWithoutItsPinsLeavesAPoleOnlyASkipSolves)
{
    // Static like the shared data, but with one pin left out of the scene.
    static const MinigameTest::FixtureMinigameData data(fixture(false));
    start({}, data);
    // The view's constructor throws on the missing pin and the puzzle goes on without a view.
    // Clicks and hints then do nothing, while a skip still works because it needs only the model.
    EXPECT_EQ(puzzle().view(), nullptr);
    EXPECT_TRUE(game_->log().contains("scene node \"pin07\" not found"));
    click(pins[2]);
    EXPECT_NE(active<Idle>(*game_), nullptr);
    Harness::post(*game_, HudEvents::HintRequested());
    frames();
    EXPECT_EQ(HudProbe::hintsSeen(), Strings{});
    Harness::post(*game_, GameEvents::SkipMinigame());
    frames(2);
    EXPECT_NE(active<SolvedIdle>(*game_), nullptr);
}
}
