// The control unit played in a fixture section of the running game.
#include "game/src/spec/minigames/03_ecu_wires_connection/fsm/fsm_pz03.h"
#include "game/src/spec/minigames/03_ecu_wires_connection/fsm/fsm_pz03_active.h"
#include "game/src/spec/minigames/03_ecu_wires_connection/gamecore/gamecore_pz03.h"

#include "game/src/fsm/game_events.h"
#include "game/src/fsm/location/puzzles/tests/attic_safe.h"
#include "game/src/fsm/location/puzzles/tests/fixture_play.h"
#include "game/src/fsm/location/tests/location_play.h"

#include "engine/internals/engine/scene_object2d.h"
#include "engine/internals/math/random15.h"
#include "engine/internals/particle/lightning.h"
#include "engine/internals/particle/spline2d.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ECUWiresConnectionTests
{
using namespace FsmStates::LocationStates::Puzzles::ECUWiresConnection;
using Gamecore::Puzzles::ECUWiresConnection::leftSide;
using Gamecore::Puzzles::ECUWiresConnection::Model;
using Gamecore::Puzzles::ECUWiresConnection::rightSide;
using LocationPlay::active;
using LocationPlay::frame;
using MinigameTest::HudProbe;
using Strings = std::vector<std::string>;

const char* const finishMark = "control unit on_finish ran";
const char* const lampSound = "/sound/sfx/minigames/pz03_ecu_wires_connection/sfx_lamp_on";

std::string pin(const std::string& name, const std::string& color, bool locked = false)
{
    return "<pin color='" + color + "'" + (locked ? " locked='1'" : "") + "><start_placement_node value='" + name +
           "_start'/><pin_node value='" + name + "'/><pin_node_cursor value='" + name +
           "_cursor'/><pin_node_connected value='" + name + "_on'/><light_node value='" + name + "_lamp'/></pin>";
}

std::string cleat(int index, const std::string& colors, int solutionLeft, int solutionRight,
                  const std::string& start = "")
{
    const std::string c = "c" + std::to_string(index);
    return "<cleat " + colors + " solution_left_pin='" + std::to_string(solutionLeft) + "' solution_right_pin='" +
           std::to_string(solutionRight) + "' " + start + "><mask left='" + c + "_mask_l' right='" + c +
           "_mask_r'/><obj left='" + c + "_l' right='" + c + "_r'/></cleat>";
}

// Left pins: red (locked, on cleat 0), blue, green; right pins: blue, red,
// green. Cleat 0 wants red and blue, cleat 1 green twice, cleat 2 blue and
// red. solution1: cleat 1's solution pins (left, right).
std::string unitConfig(std::pair<int, int> solution1 = {2, 2})
{
    return "<config><scripts><on_enter src=''/><on_exit src=''/><on_finish src='on_finish.lua'/><on_help src=''/>"
           "</scripts><skip allow_after_seconds='10'/><after_solved_idle_time value='0.5'/>"
           // Loaded with the section, so the lamps' sound plays from the first frame.
           "<extra_resource_dependencies><dir src='/sound/sfx/minigames/pz03_ecu_wires_connection'/>"
           "</extra_resource_dependencies>"
           "<hints><cleat_center_offset left_x='-5' left_y='0' right_x='5' right_y='0'/>"
           "<pin_center_offset left_x='0' left_y='-2' right_x='0' right_y='2'/></hints>"
           "<colors><color name='red' value='FFFF0000'/><color name='blue' value='FF0000FF'/>"
           "<color name='green' value='8000FF00'/></colors>"
           "<left_pins>" +
           pin("l0", "red", true) + pin("l1", "blue") + pin("l2", "green") +
           "</left_pins>"
           "<right_pins>" +
           pin("r0", "blue") + pin("r1", "red") + pin("r2", "green") +
           "</right_pins>"
           "<left_pin_params><drag_offset x='-20' y='-20' z='0'/><wire_offset x='0' y='0' z='0'/></left_pin_params>"
           "<right_pin_params><drag_offset x='0' y='0' z='0'/><wire_offset x='0' y='0' z='0'/></right_pin_params>"
           "<cleats>" +
           cleat(0, "color1='red' color2='blue'", 0, 0, "left_pin='0'") +
           cleat(1, "color1='green' color2='green'", solution1.first, solution1.second) +
           cleat(2, "color1='blue' color2='red'", 1, 1) +
           "</cleats>"
           "<wires width='6' root_power='100' pin_power='50'><texture src='/scenes/attic/beam.png'/>"
           "<left_wire_root_dir x='1' y='0' z='0'/><left_wire_pin_dir x='-1' y='0' z='0'/>"
           "<right_wire_root_dir x='-1' y='0' z='0'/><right_wire_pin_dir x='1' y='0' z='0'/>"
           "<left_wire_pin_offset x='20' y='20' z='0'/><right_wire_pin_offset x='20' y='20' z='0'/></wires>"
           "<light><alpha insufficient='0.25' correct_ingame='0.75' solved='1'/>"
           "<blink interval_min='0.5' interval_max='1.5' right_pin_offset='0.25'/></light></config>";
}

std::string object(const std::string& name, int x, int y, int size, int z = 0)
{
    return "<object2d name='" + name + "'><texture src='/scenes/attic/attic_back.png'/><position x='" +
           std::to_string(x) + "' y='" + std::to_string(y) + "' z='" + std::to_string(z) + "'/><size width='" +
           std::to_string(size) + "' height='" + std::to_string(size) + "'/></object2d>";
}

std::string node(const std::string& name, int x, int y)
{
    return "<node name='" + name + "'><position x='" + std::to_string(x) + "' y='" + std::to_string(y) +
           "' z='0'/></node>";
}

// Pins start 40 wide at x 100 (left) and 900 (right), rows 200 apart from
// y 100; the cleats' masks are 60 wide at x 400 and 560, rows from y 150,
// their anchors 10 inside. Lamps at the edges; the bolts and the win node.
std::string unitScene(bool withBolts = true)
{
    std::string scene = "<scene>";
    for (int i = 0; i < 3; ++i)
    {
        const int y = 100 + 200 * i;
        for (const auto& [side, x] : {std::pair<std::string, int>{"l", 100}, {"r", 900}})
        {
            const std::string name = side + std::to_string(i);
            scene += node(name + "_start", x, y) + object(name, 0, 0, 40) + object(name + "_cursor", 0, 0, 40) +
                     object(name + "_on", 0, 0, 40) + object(name + "_lamp", side == "l" ? 20 : 990, y, 10);
        }
        const std::string c = "c" + std::to_string(i);
        const int cy = 150 + 200 * i;
        scene += object(c + "_mask_l", 400, cy, 60, 2) + object(c + "_mask_r", 560, cy, 60, 2) +
                 node(c + "_l", 410, cy + 10) + node(c + "_r", 570, cy + 10);
    }
    scene += object("final_effect_node", 0, 0, 10);
    if (withBolts)
        scene +=
            "<lightning name='lightning1'><position x='0' y='0' z='-4'/><texture src='/engine/textures/lightning.png'/>"
            "<source x='0' y='0'/><target x='10' y='10'/><size width='8' section_length='8'/></lightning>"
            "<lightning name='lightning2'><position x='0' y='0' z='-4'/><texture src='/engine/textures/lightning.png'/>"
            "<source x='0' y='0'/><target x='10' y='10'/><size width='8' section_length='8'/></lightning>";
    return scene + "</scene>";
}

MinigameTest::FixtureMinigame fixture(std::pair<int, int> solution1 = {2, 2}, bool withBolts = true)
{
    return {"ecu_wires_connection",
            unitConfig(solution1),
            unitScene(withBolts),
            {{"minigames/fixture/on_finish.lua", std::string("error(\"") + finishMark + "\")\n"},
             {std::string(lampSound).substr(1) + ".ogg", MinigameTest::secondsLongSound()}}};
}

const MinigameTest::FixtureMinigameData& unitData()
{
    static const MinigameTest::FixtureMinigameData data(fixture());
    return data;
}

using MinigameTest::Point;

Point pinStart(int side, int index)
{
    return {side == leftSide ? 120 : 920, 120 + 200 * index};
}

Point mask(int cleat, int side)
{
    return {side == leftSide ? 430 : 590, 180 + 200 * cleat};
}

const Point nowhere{700, 50};

class ECUWiresConnectionTest : public MinigameTest::FixturePlay<Puzzle, Model>
{
protected:
    void start(const MinigameTest::FixtureMinigameData& data = unitData(),
               const std::function<void(Model&)>& setUp = {})
    {
        FixturePlay::start(data, setUp);
    }

    const ControlUnit::Pin& pinView(int index, int side) const { return puzzle().unit()->getPin(index, side); }

    void rightClick(Point at)
    {
        game_->pushButton(true, SDL_BUTTON_RIGHT, at.x, at.y);
        frames();
        game_->pushButton(false, SDL_BUTTON_RIGHT, at.x, at.y);
        frames();
    }

    // The cleat sides' pins, cleat by cleat, left then right; -1 for none.
    std::vector<int> connections() const
    {
        std::vector<int> pins;
        for (std::size_t c = 0; c < 3; ++c)
            for (int side : {leftSide, rightSide})
                pins.push_back(model().getConnectedPin(c, side).value_or(-1));
        return pins;
    }

    std::optional<int> carried() const
    {
        for (const ControlUnit::Pin& pin : puzzle().unit()->pins())
            if (pin.cursorNode && pin.cursorNode->isVisible())
                return pin.index;
        return std::nullopt;
    }
};

TEST_F(ECUWiresConnectionTest, EnteringShowsPinsWhereTheModelHasThemWithTheirLampsLitAtOnce)
{
    start(unitData(), [](Model& entered) { entered.setConnection(2, rightSide, 1); });
    const ControlUnit::Pin& locked = pinView(0, leftSide);
    EXPECT_EQ(locked.node, nullptr) << "a locked pin has its lamp only";
    EXPECT_EQ(locked.wire, nullptr);
    ASSERT_NE(locked.lamp, nullptr);
    EXPECT_EQ(locked.lamp->getColor(), 0xFFFF0000u);
    EXPECT_EQ(locked.lamp->getAlphaBase(), 0.75f);
    const ControlUnit::Pin& red = pinView(1, rightSide);
    EXPECT_EQ(red.lamp->getAlphaBase(), 0.75f);
    EXPECT_FALSE(red.node->isVisible());
    EXPECT_TRUE(red.connectedNode->isVisible());
    EXPECT_EQ(red.connectedNode->getPosition(), Vector3(570, 560, -1));
    EXPECT_EQ(pinView(0, rightSide).lamp->getAlphaBase(), 0.0f);
    EXPECT_EQ(MinigameTest::timesPlaying(*game_, lampSound), 2u);

    // A free pin's wire runs from its start to the pin, offset alike, in the pin's colour made opaque.
    const Spline2d& wire = *pinView(2, leftSide).wire;
    EXPECT_EQ(wire.getColour(), 0xFF00FF00u);
    EXPECT_EQ(wire.getHalfWidth(), 3.0f);
    EXPECT_EQ(wire.getStartPoint().position, Vector3(120, 520, 0));
    EXPECT_EQ(wire.getEndPoint().position, Vector3(120, 520, -1));
}

// Pin 1 of the left side, blue, dropped: on its own side of a cleat, on the
// other side's mask of one, or on nothing, with that cleat's left side free,
// holding the unlocked green pin, or holding the locked red one.
TEST_F(ECUWiresConnectionTest, Drops)
{
    start();
    const struct
    {
        const char* name;
        std::vector<int> before;
        Point target;
        std::vector<int> after;
        std::optional<int> carriedOn;
    } cases[] = {
        {"own side, free", {0, -1, -1, -1, -1, -1}, mask(1, leftSide), {0, -1, 1, -1, -1, -1}, std::nullopt},
        {"own side, unlocked", {0, -1, 2, -1, -1, -1}, mask(1, leftSide), {0, -1, 1, -1, -1, -1}, 2},
        {"own side, locked", {0, -1, -1, -1, 1, -1}, mask(0, leftSide), {0, -1, -1, -1, 1, -1}, std::nullopt},
        {"other side, free", {0, -1, -1, -1, 1, -1}, mask(1, rightSide), {0, -1, 1, -1, -1, -1}, std::nullopt},
        {"other side, unlocked", {0, -1, 2, -1, -1, -1}, mask(1, rightSide), {0, -1, 1, -1, -1, -1}, 2},
        // Once the locked pin was taken off without a way back.
        {"other side, locked", {0, -1, -1, -1, -1, -1}, mask(0, rightSide), {0, -1, -1, -1, -1, -1}, std::nullopt},
        {"other side holding a pin", {0, -1, -1, 0, -1, -1}, mask(1, rightSide), {0, -1, -1, 0, -1, -1}, std::nullopt},
        {"nothing, from a cleat", {0, -1, -1, -1, 1, -1}, nowhere, {0, -1, -1, -1, -1, -1}, std::nullopt},
        {"nothing, from its start", {0, -1, 2, -1, -1, -1}, nowhere, {0, -1, 2, -1, -1, -1}, std::nullopt},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        for (std::size_t i = 0; i < c.before.size(); ++i)
            model().setConnection(i / 2, int(i % 2), c.before[i] < 0 ? std::nullopt : std::optional<int>(c.before[i]));
        puzzle().updateScene(true);
        const std::optional<std::size_t> on = model().findCleatByPin(leftSide, 1);
        click(on ? mask(int(*on), leftSide) : pinStart(leftSide, 1));
        ASSERT_NE(active<DragPin>(*game_), nullptr);
        EXPECT_EQ(carried(), 1);
        click(c.target);
        EXPECT_EQ(connections(), c.after);
        EXPECT_EQ(carried(), c.carriedOn);
        EXPECT_EQ(active<DragPin>(*game_) != nullptr, c.carriedOn.has_value());
        if (c.carriedOn)
            click(nowhere);
        frames();
        ASSERT_NE(active<Active>(*game_), nullptr);
    }
}

TEST_F(ECUWiresConnectionTest, TheRightButtonPutsTheCarriedPinBackWhereItWas)
{
    start(unitData(), [](Model& entered) { entered.setConnection(1, rightSide, 2); });
    click(mask(1, rightSide));
    ASSERT_EQ(carried(), 2);
    game_->pushMouseMove(300, 300);
    frames();
    EXPECT_EQ(pinView(2, rightSide).cursorNode->getPosition(), Vector3(300, 300, -3));
    EXPECT_EQ(pinView(2, rightSide).wire->getPosition(), Vector3(0, 0, -2)) << "a carried wire lies in front";
    rightClick({300, 300});
    frames();
    EXPECT_NE(active<Active>(*game_), nullptr);
    EXPECT_EQ(model().getConnectedPin(1, rightSide), 2);
    EXPECT_TRUE(pinView(2, rightSide).connectedNode->isVisible());
    EXPECT_FALSE(pinView(2, rightSide).cursorNode->isVisible());
    EXPECT_EQ(pinView(2, rightSide).wire->getPosition(), Vector3(0, 0, 0));
}

TEST_F(ECUWiresConnectionTest, TheFirstPickUpAndTheFirstWrongColourAreToldOncePerGame)
{
    start();
    const std::string taken = "ShowReactiveTooltip game/minigames/ecu_wires_connection/reactives/pin_taken";
    const std::string wrong = "ShowReactiveTooltip game/minigames/ecu_wires_connection/reactives/wrong_action";
    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE(round);
        HudProbe::seen().clear();
        for (int i = 0; i < 2; ++i)
        {
            click(pinStart(leftSide, 1));
            click(mask(1, leftSide)); // blue on the green cleat
            click(mask(1, leftSide));
            click(nowhere);
        }
        frames();
        EXPECT_EQ(HudProbe::timesSeen(taken), 1u);
        EXPECT_EQ(HudProbe::timesSeen(wrong), 1u);
        model().reset();
        puzzle().updateScene(true);
    }
    // A click on anything but a pin.
    click(mask(2, rightSide));
    frames();
    EXPECT_EQ(HudProbe::timesSeen("ShowReactiveTooltip game/minigames/ecu_wires_connection/reactives/random_click"),
              1u);
}

// The red right pin beside the red locked one on the red and blue cleat: both
// lamps blink low, the right one going dark a quarter of a second after the left.
TEST_F(ECUWiresConnectionTest, TwoPinsOfOneColourOnACleatOfTwoBlink)
{
    Random15::setSource([] { return 0; });
    start();
    click(pinStart(rightSide, 1));
    click(mask(0, rightSide));
    frames();
    const ControlUnit::Pin& left = pinView(0, leftSide);
    const ControlUnit::Pin& right = pinView(1, rightSide);
    EXPECT_TRUE(left.light.isBlinking());
    EXPECT_TRUE(right.light.isBlinking());
    EXPECT_EQ(left.light.litLevel(), 0.25f);
    int leftDark = -1;
    int rightDark = -1;
    for (int f = 0; f < 120 && rightDark < 0; ++f)
    {
        frames();
        if (leftDark < 0 && left.light.target() == 0.0f)
            leftDark = f;
        if (rightDark < 0 && right.light.target() == 0.0f)
            rightDark = f;
    }
    ASSERT_GE(leftDark, 0);
    EXPECT_NEAR((rightDark - leftDark) * frame, 0.25f, frame * 1.5f);

    // Green on both sides of the green cleat: steady.
    click(pinStart(leftSide, 2));
    click(mask(1, leftSide));
    click(pinStart(rightSide, 2));
    click(mask(1, rightSide));
    frames();
    EXPECT_FALSE(pinView(2, rightSide).light.isBlinking());
    EXPECT_EQ(pinView(2, rightSide).light.litLevel(), 0.75f);
}

TEST_F(ECUWiresConnectionTest, TheHintShowsAnEmptySideAndItsPinOrOneWrongSide)
{
    start();
    // The first empty side: cleat 1's left; its pin is the green left one.
    Harness::post(*game_, HudEvents::HintRequested());
    frames();
    EXPECT_EQ(HudProbe::hintsSeen(),
              (Strings{"PlayHintVfx 0 at 425,380", "PlayHintVfx 0 at 120,518", "NotifyHintUsed"}));

    // Every side full, cleat 2's left with a pin not its own: one target.
    model().skip();
    model().setConnection(2, leftSide, 2);
    model().setConnection(1, leftSide, 1);
    Random15::setSource([] { return 1; });
    puzzle().updateScene(true);
    HudProbe::seen().clear();
    Harness::post(*game_, HudEvents::HintRequested());
    frames();
    EXPECT_EQ(HudProbe::hintsSeen(), (Strings{"PlayHintVfx 0 at 425,580", "NotifyHintUsed"}));
}

// Solution pins that do not solve the unit: every side holds its own and no
// hint is left to give. This used to draw for ever.
TEST_F(ECUWiresConnectionTest, WithEverySideOnItsSolutionPinAndNotSolvedNoHintIsGiven)
{
    static const MinigameTest::FixtureMinigameData wrongSolution(fixture({2, 0}));
    start(wrongSolution);
    model().skip();
    ASSERT_FALSE(model().isSolved());
    puzzle().updateScene(true);
    Harness::post(*game_, HudEvents::HintRequested());
    frames();
    EXPECT_EQ(HudProbe::hintsSeen(), Strings{"NotifyHintUnavailable"});
}

TEST_F(ECUWiresConnectionTest, EveryCleatFullAndNotSolvedIsToldAsAWrongCombination)
{
    start(unitData(), [](Model& entered) {
        entered.skip();
        entered.setConnection(1, rightSide, std::nullopt);
        entered.setConnection(2, rightSide, 2);
    });
    click(pinStart(rightSide, 1));
    click(mask(1, rightSide));
    frames();
    EXPECT_EQ(
        HudProbe::timesSeen("ShowReactiveTooltip game/minigames/ecu_wires_connection/reactives/wrong_combination"), 1u);
}

TEST_F(ECUWiresConnectionTest, SolvingByPlayFlashesTheBoltsAndFinishes)
{
    Random15::setSource([] { return 0; });
    start();
    const std::vector<std::pair<Point, Point>> moves = {{pinStart(rightSide, 0), mask(0, rightSide)},
                                                        {pinStart(leftSide, 2), mask(1, leftSide)},
                                                        {pinStart(rightSide, 2), mask(1, rightSide)},
                                                        {pinStart(leftSide, 1), mask(2, leftSide)},
                                                        {pinStart(rightSide, 1), mask(2, rightSide)}};
    for (const auto& [from, to] : moves)
    {
        click(from);
        click(to);
    }
    frames();
    ASSERT_NE(active<SolvedIdle>(*game_), nullptr);
    EXPECT_EQ(pinView(0, leftSide).light.litLevel(), 1.0f) << "every lamp fades up to the solved level";
    const SolvedIdle::Bolt& bolt = active<SolvedIdle>(*game_)->bolts()[1];
    ASSERT_NE(bolt.node, nullptr);
    EXPECT_EQ(bolt.node->getSource(), Vector2(540, 187));
    EXPECT_EQ(active<SolvedIdle>(*game_)->bolts()[0].node->getWidth(), 20.0f);
    EXPECT_EQ(bolt.node->getWidth(), 8.0f);
    frames(40);
    EXPECT_NE(active<Solved>(*game_), nullptr);
    EXPECT_TRUE(model().isFinished());
    EXPECT_EQ(game_->log().count(finishMark), 1u);
}

TEST_F(ECUWiresConnectionTest, ASkipWhileCarryingSolvesAndFinishes)
{
    static const MinigameTest::FixtureMinigameData noBolts(fixture({2, 2}, false));
    start(noBolts);
    click(pinStart(leftSide, 1));
    ASSERT_NE(active<DragPin>(*game_), nullptr);
    Harness::post(*game_, GameEvents::SkipMinigame());
    frames(3);
    ASSERT_NE(active<SolvedIdle>(*game_), nullptr);
    EXPECT_EQ(connections(), (std::vector<int>{0, 0, 2, 2, 1, 1}));
    EXPECT_EQ(carried(), std::nullopt);
    EXPECT_TRUE(pinView(1, leftSide).connectedNode->isVisible());
    frames(40);
    EXPECT_NE(active<Solved>(*game_), nullptr);
    EXPECT_EQ(game_->log().count(finishMark), 1u);
}
}
