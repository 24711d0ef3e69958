// The simple safe played in a fixture section: the handle turned by circling
// the pointer round it, through the combination, with its lamps, sounds and hint.
#include "game/src/spec/minigames/18_simple_safe/fsm/fsm_pz18.h"
#include "game/src/spec/minigames/18_simple_safe/fsm/fsm_pz18_rotate.h"
#include "game/src/spec/minigames/18_simple_safe/gamecore/gamecore_pz18.h"

#include "game/src/fsm/game_events.h"
#include "game/src/fsm/location/puzzles/tests/attic_safe.h"
#include "game/src/fsm/location/puzzles/tests/fixture_play.h"
#include "game/src/fsm/location/tests/location_play.h"
#include "game/src/helpers/scene_helpers.h"

#include "engine/internals/engine/scene2d.h"
#include "engine/internals/engine/scene_object2d.h"
#include "game/src/gamecore/section.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace SimpleSafePlayTests
{
using namespace FsmStates::LocationStates::Puzzles::SimpleSafe;
using Gamecore::Puzzles::SimpleSafe::Model;
using LocationPlay::active;
using MinigameTest::HudProbe;
using MinigameTest::Point;
using Strings = std::vector<std::string>;

const char* const clickSound = "/sound/sfx/minigames/pz18_simple_safe/sfx_safe_rotate";
const char* const rightSound = "/sound/sfx/minigames/pz18_simple_safe/sfx_safe_right";
const char* const wrongSound = "/sound/sfx/minigames/pz18_simple_safe/sfx_safe_wrong";
const char* const boxSound = "/sound/sfx/09_main_room_1/sfx_metalbox_open";

// The combination of the edge cases: clockwise to 15, back to 40 across 0, on to 5.
std::string safeConfig()
{
    return "<config><scripts><on_enter src=''/><on_exit src=''/><on_finish src=''/><on_help src=''/></scripts>"
           "<skip allow_after_seconds='10'/><after_solved_idle_time value='0.5'/><extra_resource_dependencies>"
           "<dir src='/minigames/pz18_simple_safe/resources'/><dir src='/sound/sfx/minigames/pz18_simple_safe'/>"
           "<file src='/sound/sfx/09_main_room_1/sfx_metalbox_open.ogg'/></extra_resource_dependencies>"
           "<correct_steps><rotate dir='cw' value='15'/><rotate dir='ccw' value='40'/><rotate dir='cw' value='5'/>"
           "</correct_steps><hints><handle_zero_pos x='80' y='12'/><rotate fade_speed='4' show_time='0.5'/>"
           "<shot_final_vfx extra_play_time='0.5'/></hints></config>";
}

// The sample's safe without its door.
std::string safeScene()
{
    std::string lamps;
    for (int step = 0; step < 3; ++step)
        lamps += "<object2d name='step" + std::to_string(step) +
                 "'><texture src='/minigames/pz18_simple_safe/resources/lamp.png'/><pivot auto_center='1'/>"
                 "<position x='" +
                 std::to_string(432 + 80 * step) +
                 "' y='580' z='10'/><alpha value='0'/>"
                 "<interactive value='0'/></object2d>";
    return "<scene><object2d name='handle'><texture src='/minigames/pz18_simple_safe/resources/handle.png'/>"
           "<pivot auto_center='1'/><position x='512' y='384' z='10'/></object2d>" +
           lamps +
           "<object2d name='hint_rotate_cw'><texture src='/minigames/pz18_simple_safe/resources/hint_rotate_cw.png'/>"
           "<position x='452' y='170' z='5'/><interactive value='0'/></object2d>"
           "<object2d name='hint_rotate_ccw'><texture src='/minigames/pz18_simple_safe/resources/hint_rotate_ccw.png'/>"
           "<position x='452' y='170' z='5'/><interactive value='0'/></object2d></scene>";
}

const MinigameTest::FixtureMinigameData& safeData()
{
    // Sounds long enough to count while they play.
    static const MinigameTest::FixtureMinigameData data(
        {"simple_safe",
         safeConfig(),
         safeScene(),
         {{std::string(clickSound).substr(1) + ".ogg", MinigameTest::secondsLongSound()},
          {std::string(rightSound).substr(1) + ".ogg", MinigameTest::secondsLongSound()},
          {std::string(wrongSound).substr(1) + ".ogg", MinigameTest::secondsLongSound()},
          {std::string(boxSound).substr(1) + ".ogg", MinigameTest::secondsLongSound()}}});
    return data;
}

constexpr float centreX = 512.0f;
constexpr float centreY = 384.0f;

class SimpleSafePlayTest : public MinigameTest::FixturePlay<Puzzle, Model>
{
protected:
    void start() { FixturePlay::start(safeData()); }

    // The point at a radius and an angle measured clockwise from the right.
    static Point at(float degrees, float radius = 60.0f)
    {
        const float radians = degrees * 0.017453292f;
        return {int(std::lround(centreX + radius * std::cos(radians))),
                int(std::lround(centreY + radius * std::sin(radians)))};
    }

    void grab(float degrees)
    {
        angle_ = degrees;
        press(at(degrees));
        ASSERT_NE(active<Rotate>(*game_), nullptr);
    }

    // Round the handle to the angle, three degrees a frame.
    void turnTo(float degrees)
    {
        const float step = degrees > angle_ ? 3.0f : -3.0f;
        while (std::fabs(degrees - angle_) > 0.01f)
        {
            angle_ = std::fabs(degrees - angle_) < 3.0f ? degrees : angle_ + step;
            dragTo(at(angle_));
        }
    }

    // A move with the left button held.
    void dragTo(Point at)
    {
        game_->pushMouseMove(at.x, at.y, SDL_BUTTON_LMASK);
        frames();
    }

    std::size_t playing(const char* sound) const { return MinigameTest::timesPlaying(*game_, sound); }

    float angle_ = 0.0f;
};

TEST_F(SimpleSafePlayTest, TheCombinationOpensByTurningBackAndByRestingOnTheLastPosition)
{
    start();
    grab(0.0f);
    // Clockwise to 15 (the middle of its six degrees) and back: the reversal completes step 1.
    turnTo(93.0f);
    EXPECT_EQ(model().getStep(), 0u);
    turnTo(87.0f);
    EXPECT_EQ(model().getStep(), 1u);
    EXPECT_EQ(model().getRotation(), 15u);
    EXPECT_EQ(playing(rightSound), 1u);
    // Counter-clockwise down through 0 and on to 40, then back.
    turnTo(-117.0f);
    EXPECT_EQ(model().getStep(), 1u);
    turnTo(-111.0f);
    EXPECT_EQ(model().getStep(), 2u);
    EXPECT_GE(playing(rightSound), 1u);
    EXPECT_EQ(model().getRotation(), 40u);
    // Clockwise across 0 to 5, then a rest of a second there.
    turnTo(33.0f);
    EXPECT_EQ(model().getStep(), 2u);
    frames(11);
    EXPECT_TRUE(model().isSolved());
    EXPECT_EQ(model().getRotation(), 5u);
    EXPECT_GE(playing(rightSound), 1u);
    EXPECT_EQ(playing(wrongSound), 0u);
    // Solved, the handle is still held until it is let go.
    EXPECT_NE(active<Rotate>(*game_), nullptr);
    release(at(angle_));
    EXPECT_NE(active<SolvedIdle>(*game_), nullptr);
    frames(8);
    EXPECT_NE(active<Solved>(*game_), nullptr);
    EXPECT_TRUE(model().isFinished());
    EXPECT_EQ(Harness::errors(*game_), "");
}

TEST_F(SimpleSafePlayTest, AWrongTurnStartsOverWithItsSoundsOnlyAfterProgress)
{
    start();
    grab(0.0f);
    // Back at 10 with nothing done: judged wrong, silently.
    turnTo(63.0f);
    turnTo(57.0f);
    EXPECT_EQ(model().getStep(), 0u);
    EXPECT_EQ(model().getRotation(), 10u);
    EXPECT_EQ(playing(wrongSound), 0u);
    // Step 1 done at 15, then turned back at 45 short of 40.
    turnTo(93.0f);
    turnTo(87.0f);
    ASSERT_EQ(model().getStep(), 1u);
    turnTo(-87.0f);
    turnTo(-81.0f);
    EXPECT_EQ(model().getStep(), 0u);
    EXPECT_EQ(model().getRotation(), 45u);
    EXPECT_EQ(playing(wrongSound), 1u);
    EXPECT_EQ(playing(boxSound), 1u);
    EXPECT_EQ(Harness::errors(*game_), "");
}

// Once on the step's position, the handle stays there through two more
// positions' turn and clicks past it at the third.
TEST_F(SimpleSafePlayTest, AHandleOnItsTargetTakesThreePositionsToClickPastIt)
{
    const struct
    {
        const char* name;
        float beyond;
        std::uint32_t step;
        std::uint32_t rotation;
    } cases[] = {
        {"two positions on, held at 15", 105.0f, 1u, 15u},
        {"three positions on, past it at 18", 111.0f, 0u, 18u},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        start();
        grab(0.0f);
        turnTo(93.0f);
        turnTo(c.beyond);
        // Turned back: the turn is judged where the handle stands.
        turnTo(87.0f);
        EXPECT_EQ(model().getStep(), c.step);
        EXPECT_EQ(model().getRotation(), c.rotation);
        release(at(angle_));
    }
}

TEST_F(SimpleSafePlayTest, AReleaseWithoutAClickAndCirclesNearTheCentreTurnNothing)
{
    start();
    const Point handle{int(centreX), int(centreY)};
    click(at(0.0f));
    EXPECT_NE(active<Idle>(*game_), nullptr);
    EXPECT_EQ(model().getRotation(), 0u);

    // Circling within 20 units of the centre turns nothing; the first point
    // outside starts the measurement afresh.
    press({handle.x + 10, handle.y});
    for (float degrees = 0.0f; degrees <= 270.0f; degrees += 15.0f)
        dragTo(at(degrees, 12.0f));
    dragTo(at(270.0f));
    EXPECT_EQ(playing(clickSound), 0u);
    angle_ = 270.0f;
    turnTo(285.0f);
    release(at(angle_));
    EXPECT_EQ(playing(clickSound), 2u);
    EXPECT_EQ(model().getRotation(), 2u);
}

TEST_F(SimpleSafePlayTest, TheHintShowsTheArrowAndFliesWhereTheZeroPointMustStop)
{
    start();
    HudProbe::seen().clear();
    Harness::post(*game_, HudEvents::HintRequested());
    frames();
    // The zero point, 68 above the handle's centre, turned by 15 positions: a quarter clockwise.
    EXPECT_EQ(HudProbe::hintsSeen(), (Strings{"PlayHintVfx 0 at 580,384", "NotifyHintUsed"}));
    Gamecore::Section* section = puzzle().getSection();
    ASSERT_NE(section, nullptr);
    SceneNode& world = section->getScene()->getWorld();
    SceneObject2d* cw = Helpers::getSceneNodeSoftChecked<SceneObject2d>(CrcString("hint_rotate_cw"), world);
    SceneObject2d* ccw = Helpers::getSceneNodeSoftChecked<SceneObject2d>(CrcString("hint_rotate_ccw"), world);
    ASSERT_TRUE(cw && ccw);
    frames(3);
    EXPECT_EQ(cw->getAlphaBase(), 1.0f);
    EXPECT_EQ(ccw->getAlphaBase(), 0.0f);
    // Shown half a second, then faded out.
    frames(10);
    EXPECT_EQ(cw->getAlphaBase(), 0.0f);

    // Skipped, the safe gives no hint.
    Harness::post(*game_, GameEvents::SkipMinigame());
    frames();
    HudProbe::seen().clear();
    Harness::post(*game_, HudEvents::HintRequested());
    frames();
    EXPECT_EQ(HudProbe::hintsSeen(), Strings{"NotifyHintUnavailable"});
    frames(8);
    EXPECT_NE(active<Solved>(*game_), nullptr);
    EXPECT_EQ(model().getStep(), 3u);
}
}
