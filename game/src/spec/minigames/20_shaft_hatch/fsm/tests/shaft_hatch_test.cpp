// The shaft hatch played in a fixture section: discs grabbed and turned round
// their centres, their followers carried along, the glows and the hint.
#include "game/src/spec/minigames/20_shaft_hatch/fsm/fsm_pz20.h"
#include "game/src/spec/minigames/20_shaft_hatch/fsm/fsm_pz20_rotate.h"
#include "game/src/spec/minigames/20_shaft_hatch/gamecore/gamecore_pz20.h"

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
#include <optional>
#include <string>
#include <vector>

namespace ShaftHatchTests
{
using namespace FsmStates::LocationStates::Puzzles::ShaftHatch;
using Gamecore::Puzzles::ShaftHatch::Model;
using LocationPlay::active;
using MinigameTest::HudProbe;
using MinigameTest::Point;
using Strings = std::vector<std::string>;

const char* const disc3Sound = "/sound/sfx/minigames/pz20_shaft_hatch/sfx_hatch_disc_1";
const char* const winSound = "/sound/sfx/minigames/pz20_shaft_hatch/sfx_hatch_win";
constexpr float degree = 0.017453292f;
const std::string fixedDiscText = "ShowReactiveTooltip game/minigames/shaft_hatch/reactives/fixed_disc";

std::string hatchConfig(const std::string& own)
{
    return "<config><scripts><on_enter src=''/><on_exit src=''/><on_finish src=''/><on_help src=''/></scripts>"
           "<skip allow_after_seconds='10'/><after_solved_idle_time value='0.5'/><extra_resource_dependencies>"
           "<dir src='/sound/sfx/minigames/pz20_shaft_hatch'/></extra_resource_dependencies>" +
           own + "<glow fade_in_speed='5' fade_out_speed='5'/><hint_vfx extra_time='0.25'/></config>";
}

// Discs 1 and 3 turned from the open position, 1 carrying 0 back by half,
// 3 carrying 2 by half.
const std::string startsAndFollowers =
    "<start_rotations><rotate disc='1' angle='60'/><rotate disc='3' angle='90'/></start_rotations>"
    "<dependences><disc id='1'><dependence id='0' multiplier='-0.5'/></disc>"
    "<disc id='2'><dependence id='1' multiplier='1'/></disc>"
    "<disc id='3'><dependence id='2' multiplier='0.5'/></disc></dependences>";

// Four discs in a row, 200 apart, each with one glow picture below it.
std::string hatchScene()
{
    std::string text = "<scene>";
    for (int disc = 0; disc < 4; ++disc)
    {
        const std::string n = std::to_string(disc);
        const std::string x = std::to_string(200 + 200 * disc);
        text.append("<object2d name='disc")
            .append(n)
            .append("'><texture src='/minigames/pz18_simple_safe/resources/handle.png'/>"
                    "<size width='120' height='120'/><pivot auto_center='1'/><position x='")
            .append(x)
            .append("' y='300' z='10'/></object2d>");
        text.append("<node name='glow_")
            .append(n)
            .append("'><children><object2d name='lit")
            .append(n)
            .append("'><texture src='/minigames/pz18_simple_safe/resources/lamp.png'/><position x='")
            .append(x)
            .append("' y='420' z='10'/><interactive value='0'/></object2d></children></node>");
    }
    return text + "</scene>";
}

const MinigameTest::FixtureMinigameData& hatchData()
{
    static const MinigameTest::FixtureMinigameData data(
        {"shaft_hatch",
         hatchConfig(startsAndFollowers + "<hints><hint wrong_disc='0' hint_disc='1' radius='80'/>"
                                          "<hint wrong_disc='2' hint_disc='3' radius='70'/></hints>"),
         hatchScene(),
         {{std::string(disc3Sound).substr(1) + ".ogg", MinigameTest::secondsLongSound()}}});
    return data;
}

// Hints that name a disc that does not drive the wrong one, and a follower of
// multiplier 0.
const MinigameTest::FixtureMinigameData& oddHintData()
{
    static const MinigameTest::FixtureMinigameData data(
        {"shaft_hatch",
         hatchConfig("<start_rotations><rotate disc='2' angle='45'/><rotate disc='1' angle='30'/></start_rotations>"
                     "<dependences>"
                     "<disc id='3'><dependence id='2' multiplier='0'/></disc></dependences><hints>"
                     "<hint wrong_disc='2' hint_disc='1' radius='50'/><hint wrong_disc='2' hint_disc='3' radius='70'/>"
                     "</hints>"),
         hatchScene(),
         {}});
    return data;
}

class ShaftHatchTest : public MinigameTest::FixturePlay<Puzzle, Model>
{
protected:
    static Point centre(int disc) { return {200 + 200 * disc, 300}; }
    static Point around(int disc, float degrees, float radius = 45.0f)
    {
        const float radians = degrees * degree;
        return {int(std::lround(float(centre(disc).x) + radius * std::cos(radians))),
                int(std::lround(float(centre(disc).y) + radius * std::sin(radians)))};
    }

    // Grabbed by a click to the right of its centre, turned by the angle in
    // steps of three degrees, let go by the next click.
    void turnDisc(int disc, float degrees)
    {
        click(around(disc, 0.0f));
        ASSERT_NE(active<Rotate>(*game_), nullptr);
        const float step = degrees > 0.0f ? 3.0f : -3.0f;
        for (float at = step; std::fabs(at) <= std::fabs(degrees) + 0.01f; at += step)
            moveTo(around(disc, at));
        if (active<Rotate>(*game_))
            click(around(disc, degrees));
    }

    std::string cursorAt(Point at) const
    {
        std::optional<CrcString> cursor;
        game_->root().getFsm().processEvent(LocationEvents::UpdateCursor(at.x, at.y, &cursor));
        return cursor ? cursor->text : "none";
    }

    float angle(std::uint32_t disc) const { return model().getAngle(disc) / degree; }

    float glow(int disc) const
    {
        SceneNode& world = puzzle().getSection()->getScene()->getWorld();
        return Helpers::getSceneNodeSoftChecked<SceneObject2d>("lit%d", disc, world)->getAlphaBase();
    }
};

TEST_F(ShaftHatchTest, TurningDiscsCarriesTheirFollowersUntilTheHatchOpens)
{
    start(hatchData());
    EXPECT_NEAR(angle(0), -30.0f, 0.01f);
    EXPECT_NEAR(angle(2), 45.0f, 0.01f);
    EXPECT_EQ(glow(0), 0.0f);

    // Disc 3 back by a quarter: it and disc 2 stand in place, 0 and 1 do not.
    turnDisc(3, -90.0f);
    EXPECT_NEAR(angle(3), 0.0f, 0.5f);
    EXPECT_NEAR(angle(2), 0.0f, 0.5f);
    EXPECT_NEAR(angle(1), 60.0f, 0.01f);
    frames(3);
    EXPECT_EQ(glow(3), 0.0f) << "in place behind a misplaced disc";

    // Disc 0 cannot be grabbed; disc 1 is dragged round instead: the press
    // becomes a grab once the drag has started.
    EXPECT_EQ(cursorAt(around(0, 0.0f)), "idle");
    EXPECT_EQ(cursorAt(around(1, 0.0f)), "interact");
    click(around(0, 0.0f));
    EXPECT_NE(active<Idle>(*game_), nullptr);
    frames(1);
    EXPECT_EQ(HudProbe::timesSeen(fixedDiscText), 1u) << "a click on disc 0 says why it stays";
    press(around(1, 0.0f));
    for (int still = 0; still < 4 && !active<Rotate>(*game_); ++still)
        moveTo(around(1, 0.0f));
    ASSERT_NE(active<Rotate>(*game_), nullptr);
    EXPECT_EQ(cursorAt(around(1, 0.0f)), "holding");
    for (float at = -3.0f; at >= -60.0f && active<Rotate>(*game_); at -= 3.0f)
        moveTo(around(1, at));
    EXPECT_TRUE(model().isSolved());
    EXPECT_NE(active<SolvedIdle>(*game_), nullptr);
    EXPECT_EQ(MinigameTest::timesPlaying(*game_, winSound), 1u);
    release(around(1, -60.0f));
    frames(6);
    EXPECT_NE(active<Solved>(*game_), nullptr);
    EXPECT_TRUE(model().isFinished());
    EXPECT_EQ(angle(0), 0.0f);
    EXPECT_EQ(glow(3), 1.0f);
    EXPECT_EQ(Harness::errors(*game_), "");
}

TEST_F(ShaftHatchTest, TheTurningSoundPlaysWhileTheDiscTurnsAndNearTheCentreNothingTurns)
{
    start(hatchData());
    click(around(3, 0.0f));
    moveTo(around(3, 10.0f));
    EXPECT_EQ(MinigameTest::timesPlaying(*game_, disc3Sound), 1u);
    const float before = angle(3);
    // Within 20 units of the centre the disc stays, and the next step outside starts afresh.
    moveTo(around(3, 90.0f, 10.0f));
    moveTo(around(3, 180.0f, 10.0f));
    moveTo(around(3, 180.0f));
    EXPECT_EQ(angle(3), before);
    moveTo(around(3, 170.0f));
    EXPECT_NEAR(angle(3), before - 10.0f, 0.5f);
    click(around(3, 170.0f));
    EXPECT_NE(active<Idle>(*game_), nullptr);
    frames(5);
    EXPECT_EQ(MinigameTest::timesPlaying(*game_, disc3Sound), 0u) << "faded out on letting go";
}

TEST_F(ShaftHatchTest, TheHintFliesToTheDiscToTurnAndThenAlongItsArc)
{
    start(hatchData());
    Harness::post(*game_, HudEvents::HintRequested());
    frames();
    // Disc 0 is wrong and disc 1 drives it: the flight ends left of disc 1's centre.
    EXPECT_EQ(HudProbe::hintsSeen(), (Strings{"PlayHintVfx 0 at 320,300", "NotifyHintUsed"}));
    puzzle().onHintVfxFlyFinished(0);
    frames();
    EXPECT_EQ(HudProbe::hintsSeen().back(), "PlayHintVfx 0 along a curve");

    // With disc 1 back in place, disc 0 is too: the next hint is about disc 2.
    turnDisc(1, -60.0f);
    HudProbe::seen().clear();
    Harness::post(*game_, HudEvents::HintRequested());
    frames();
    EXPECT_EQ(HudProbe::hintsSeen(), (Strings{"PlayHintVfx 0 at 730,300", "NotifyHintUsed"}));

    Harness::post(*game_, GameEvents::SkipMinigame());
    frames();
    HudProbe::seen().clear();
    Harness::post(*game_, HudEvents::HintRequested());
    frames();
    EXPECT_EQ(HudProbe::hintsSeen(), Strings{"NotifyHintUnavailable"});
    frames(6);
    EXPECT_NE(active<Solved>(*game_), nullptr);
    EXPECT_EQ(Harness::errors(*game_), "");
}

TEST_F(ShaftHatchTest, HintsWithoutADependenceOrWithAZeroMultiplierAreLoggedAndPassedOver)
{
    start(oddHintData());
    Harness::post(*game_, HudEvents::HintRequested());
    frames();
    EXPECT_TRUE(game_->log().contains("bad hints config - could not find disc dependence 1 -> 2"));
    EXPECT_TRUE(game_->log().hasFailedCheck("dep.multiplier_ != 0.0f"));
    // The zero multiplier makes the turn a half turn, clamped; the flight still goes.
    EXPECT_EQ(HudProbe::hintsSeen(), (Strings{"PlayHintVfx 0 at 730,300", "NotifyHintUsed"}));

    // With the hinted disc in place no entry is left, though disc 1 is still
    // wrong: no hint, and none spent.
    turnDisc(2, -45.0f);
    ASSERT_FALSE(model().isSolved());
    HudProbe::seen().clear();
    Harness::post(*game_, HudEvents::HintRequested());
    frames();
    EXPECT_EQ(HudProbe::hintsSeen(), Strings{"NotifyHintUnavailable"});
}
}
