// The control unit's arithmetic: lamp levels and blinking, wire tangents and
// the win effect's bolts, without a scene.
#include "game/src/spec/minigames/03_ecu_wires_connection/fsm/bolt.h"
#include "game/src/spec/minigames/03_ecu_wires_connection/fsm/pin_lamp.h"
#include "game/src/spec/minigames/03_ecu_wires_connection/fsm/wire_curve.h"

#include "engine/internals/math/random15.h"

#include <gtest/gtest.h>

#include <deque>
#include <optional>
#include <vector>

namespace ControlUnitRulesTests
{
using namespace FsmStates::LocationStates::Puzzles::ECUWiresConnection;
using Gamecore::Puzzles::ECUWiresConnection::Config;
using Gamecore::Puzzles::ECUWiresConnection::leftSide;
using Gamecore::Puzzles::ECUWiresConnection::rightSide;

constexpr int red = 3;
constexpr int blue = 7;
constexpr int green = 2;

Light light(float intervalMin = 0.5f, float intervalMax = 0.5f)
{
    Light shown;
    shown.insufficient = 0.4f;
    shown.correctInGame = 0.8f;
    shown.solved = 1.0f;
    shown.intervalMin = intervalMin;
    shown.intervalMax = intervalMax;
    shown.rightPinOffset = 0.25f;
    return shown;
}

// Draws handed out in order; the test fails on one too many.
void scriptDraws(std::vector<int> draws)
{
    auto left = std::make_shared<std::deque<int>>(draws.begin(), draws.end());
    Random15::setSource([left] {
        EXPECT_FALSE(left->empty()) << "one draw too many";
        if (left->empty())
            return 0;
        const int draw = left->front();
        left->pop_front();
        return draw;
    });
}

class ControlUnitRulesTest : public ::testing::Test
{
protected:
    void TearDown() override { Random15::setSource({}); }
};

TEST_F(ControlUnitRulesTest, LampLevels)
{
    const int redBlue = (1 << red) | (1 << blue);
    const struct
    {
        const char* name;
        int pin;
        int mask;
        std::optional<int> partner;
        bool solved;
        LampLevel level;
    } cases[] = {
        {"a colour the cleat does not want", green, redBlue, red, false, {0.0f, false}},
        {"alone on the cleat", red, redBlue, std::nullopt, false, {0.8f, false}},
        {"beside the other colour", red, redBlue, blue, false, {0.8f, false}},
        {"beside its own colour on a cleat of two colours", red, redBlue, red, false, {0.4f, true}},
        {"beside its own colour on a cleat of one colour", red, 1 << red, red, false, {0.8f, false}},
        {"solved", red, redBlue, blue, true, {1.0f, false}},
        {"solved, not wanted", green, redBlue, blue, true, {0.0f, false}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(lampLevel(c.pin, c.mask, c.partner, c.solved, light()), c.level) << c.name;
}

TEST_F(ControlUnitRulesTest, BlinkTimesLieBetweenTheIntervalsInHundredths)
{
    scriptDraws({0, 100, 150, 32767});
    const Light shown = light(1.0f, 2.0f);
    EXPECT_FLOAT_EQ(randomBlinkTime(shown), 1.0f);
    EXPECT_FLOAT_EQ(randomBlinkTime(shown), 2.0f);
    EXPECT_FLOAT_EQ(randomBlinkTime(shown), 1.49f);
    EXPECT_FLOAT_EQ(randomBlinkTime(shown), 1.43f);
}

// Two red pins on a cleat of red and blue: both lamps blink at the low
// level; each holds for its time, fades out at 2 a second and back, and the
// right one goes dark the delay after the left.
TEST_F(ControlUnitRulesTest, PartnersBlinkTheRightOneDelayedByTheOffset)
{
    scriptDraws({0, 0});
    const Light shown = light();
    PinLamp left;
    PinLamp right;
    EXPECT_TRUE(left.show({0.4f, true}, true, leftSide, nullptr, shown));
    EXPECT_TRUE(right.show({0.4f, true}, true, rightSide, &left, shown));
    EXPECT_EQ(left.opacity(), 0.4f);
    EXPECT_EQ(left.blinkTimer(), 0.5f);
    EXPECT_EQ(right.blinkTimer(), 0.75f);

    const float dt = 0.125f;
    std::vector<float> leftTargets;
    std::vector<float> rightTargets;
    std::vector<float> leftOpacities;
    for (int frame = 0; frame < 9; ++frame)
    {
        left.step(dt, leftSide, nullptr, shown);
        right.step(dt, rightSide, &left, shown);
        leftTargets.push_back(left.target());
        rightTargets.push_back(right.target());
        leftOpacities.push_back(left.opacity());
    }
    EXPECT_EQ(leftTargets, (std::vector<float>{0.4f, 0.4f, 0.4f, 0.4f, 0.0f, 0.0f, 0.4f, 0.4f, 0.4f}));
    EXPECT_EQ(rightTargets, (std::vector<float>{0.4f, 0.4f, 0.4f, 0.4f, 0.4f, 0.4f, 0.0f, 0.0f, 0.4f}));
    EXPECT_EQ(leftOpacities, (std::vector<float>{0.4f, 0.4f, 0.4f, 0.4f, 0.4f, 0.15f, 0.0f, 0.25f, 0.4f}));
    // Lit again, the left lamp holds for the delay and a new time, and the
    // right one keeps to it.
    ASSERT_TRUE(left.blinkTimer());
    EXPECT_FLOAT_EQ(*left.blinkTimer(), 0.75f - dt);
}

TEST_F(ControlUnitRulesTest, ALampLitOrChangedTellsItsSoundOnceAndASteadyLampLosesItsTimer)
{
    scriptDraws({0});
    const Light shown = light();
    PinLamp lamp;
    EXPECT_FALSE(lamp.show({0.0f, false}, false, leftSide, nullptr, shown)) << "dark stays quiet";
    EXPECT_TRUE(lamp.show({0.4f, true}, false, leftSide, nullptr, shown));
    EXPECT_EQ(lamp.opacity(), 0.0f) << "fades in";
    EXPECT_TRUE(lamp.blinkTimer());
    EXPECT_FALSE(lamp.show({0.4f, false}, false, leftSide, nullptr, shown)) << "same level";
    EXPECT_FALSE(lamp.blinkTimer());
    EXPECT_TRUE(lamp.show({0.4f, false}, true, leftSide, nullptr, shown)) << "a jump lights it anew";
    EXPECT_EQ(lamp.opacity(), 0.4f);
    EXPECT_FALSE(lamp.show({0.0f, false}, false, leftSide, nullptr, shown));
    EXPECT_EQ(lamp.target(), 0.0f);
}

TEST_F(ControlUnitRulesTest, WireTangentsWeakenBelowALengthOf100)
{
    Config::Wires wires;
    wires.rootPower = 120.0f;
    wires.pinPower = 80.0f;
    wires.side[rightSide] = {Vector3(-1.0f, 0.0f, 0.0f), Vector3(0.0f, 1.0f, 0.0f), Vector3(0.0f, 5.0f, 0.0f)};
    const struct
    {
        const char* name;
        Vector3 pin;
        float strength;
    } cases[] = {
        {"half the length", Vector3(30.0f, 40.0f, 0.0f), 0.5f},
        {"longer", Vector3(300.0f, 0.0f, 0.0f), 1.0f},
        {"on the root", Vector3(0.0f, 0.0f, 0.0f), 0.001f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const auto [root, end] = wireControlPoints(Vector3(0.0f, 0.0f, 0.0f), c.pin, wires, rightSide);
        EXPECT_EQ(root.position, Vector3(0.0f, 5.0f, 0.0f));
        EXPECT_EQ(end.position, c.pin + Vector3(0.0f, 5.0f, 0.0f));
        EXPECT_EQ(root.tangent, Vector3(-1.0f, 0.0f, 0.0f));
        EXPECT_EQ(end.tangent, Vector3(0.0f, 1.0f, 0.0f));
        EXPECT_FLOAT_EQ(root.tangentScale, 120.0f * c.strength);
        EXPECT_FLOAT_EQ(end.tangentScale, 80.0f * c.strength);
    }
}

TEST_F(ControlUnitRulesTest, ABoltShowsForASecondAndAHalfAndRestsFor0Point6)
{
    BoltTimer timer;
    std::vector<BoltTimer::Change> changes;
    changes.reserve(10);
    for (int frame = 0; frame < 10; ++frame)
        changes.push_back(timer.step(0.25f));
    using C = BoltTimer::Change;
    EXPECT_EQ(changes, (std::vector<C>{C::Show, C::None, C::None, C::None, C::None, C::Hide, C::None, C::None, C::None,
                                       C::Show}));
    EXPECT_TRUE(timer.isShown());
}

// x = base + d0 % 10, y = 187 + d1 % 186; the target moves by d3 % 10 across
// and d2 % 125 down, back for even spreads.
TEST_F(ControlUnitRulesTest, BoltsAimFromTheirColumnWithSpreadsTurnedByParity)
{
    const struct
    {
        const char* name;
        std::vector<int> draws;
        Vector2 source;
        Vector2 target;
    } cases[] = {
        {"even spreads", {3, 186 + 10, 124, 8}, Vector2(441, 197), Vector2(433, 197 - 124)},
        {"odd spreads", {19, 0, 125 + 7, 3}, Vector2(447, 187), Vector2(450, 194)},
        {"no spread", {0, 0, 0, 0}, Vector2(438, 187), Vector2(438, 187)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        scriptDraws(c.draws);
        const BoltAim aim = aimBolt(438.0f);
        EXPECT_EQ(aim.source, c.source);
        EXPECT_EQ(aim.target, c.target);
    }
}
}
