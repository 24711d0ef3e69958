// The pipes played in a fixture section of the running game, on the null sound backend.
#include "game/src/spec/minigames/26_pipes/fsm/fsm_pz26.h"
#include "game/src/spec/minigames/26_pipes/gamecore/gamecore_pz26.h"

#include "game/src/fsm/game_events.h"
#include "game/src/fsm/location/puzzles/tests/attic_safe.h"
#include "game/src/fsm/location/puzzles/tests/fixture_play.h"
#include "game/src/fsm/location/tests/location_play.h"

#include "engine/internals/engine/scene_object2d.h"
#include "engine/internals/math/quaternion.h"
#include "engine/internals/particle/mesh/particle_mesh_component.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

namespace PipesTests
{
using namespace FsmStates::LocationStates::Puzzles::Pipes;
using Gamecore::Puzzles::Pipes::Model;
using LocationPlay::active;
using MinigameTest::HudProbe;
using MinigameTest::Point;
using Strings = std::vector<std::string>;

constexpr float pi = std::numbers::pi_v<float>;

// Switches sit 80 apart on one row: index 2 is at 200 + 80 * 2 = 360, 500. The scene text and the
// clicks both use this, so they can't drift apart.
Point switchAt(unsigned index)
{
    return {int(200 + 80 * index), 500};
}

// The pivot is the middle of the 40 by 40 square, so a click at switchAt() lands on its centre and
// 40 units stay free between neighbours.
std::string switchObject(unsigned index)
{
    const Point at = switchAt(index);
    return "<object2d name='switch_" + std::to_string(index) +
           "'><texture src='/scenes/attic/attic_back.png'/><size width='40' height='40'/><pivot x='20' y='20'/>"
           "<position x='" +
           std::to_string(at.x) + "' y='" + std::to_string(at.y) + "' z='2'/></object2d>";
}

// Water is marked non-interactive, and the connected particles give emitting() something to read.
// The x positions are 220, 320 and 420 for pipes 0 to 2.
std::string waterObject(unsigned index)
{
    return "<object2d name='water_" + std::to_string(index) +
           "'><texture src='/scenes/attic/attic_back.png'/><size width='20' height='100'/><interactive value='0'/>"
           "<position x='" +
           std::to_string(220 + 100 * index) +
           "' y='200' z='3'/><connected_particles>"
           "<particles src='/particles/backgrounds/pz05_dust.psysl'/></connected_particles></object2d>";
}

// Every switch shares the same angles, 0 open and 90 closed in the config, which the tests read
// back as 0 and pi/2.
std::string switchElement(unsigned id, unsigned group, bool open)
{
    return "<switch id='" + std::to_string(id) + "' group='" + std::to_string(group) + "' open='" + (open ? "1" : "0") +
           "' angle_open='0' angle_closed='90'/>";
}

// Each entry of solutions is an alternative: {"2", "1,3"} writes two solution elements, and either
// one stops the pipe.
std::string pipeElement(unsigned id, const Strings& solutions)
{
    std::string text = "<pipe id='" + std::to_string(id) + "'>";
    for (const std::string& solution : solutions)
        text += "<solution closed_switches='" + solution + "'/>";
    return text + "</pipe>";
}

std::string common()
{
    return "<scripts><on_enter src=''/><on_exit src=''/><on_finish src=''/><on_help src=''/></scripts>"
           "<skip allow_after_seconds='10'/><after_solved_idle_time value='0.5'/><extra_resource_dependencies>"
           "<dir src='/sound/sfx/minigames/pz26_pipes'/></extra_resource_dependencies>";
}

// Switches 0 (open) and 1 (closed) in group 0, 2 and 3 alone. Pipe 0 stops
// with switch 0, pipe 1 with 2 or with 1 and 3, pipe 2 with 3.
MinigameTest::FixtureMinigame pipesFixture()
{
    // At the start only switch 1 is closed, so all three pipes pour: pipe 1 would need 3 closed as
    // well. Closing 0, 2 and 3 flips each group once and leaves switch 1 open, yet pipe 1 is still
    // stopped, by 2.
    return {"pipes",
            "<config>" + common() + "<switches quantity='4' groups_quantity='3' rotation_speed='450'>" +
                switchElement(0, 0, true) + switchElement(1, 0, false) + switchElement(2, 1, true) +
                switchElement(3, 2, true) +
                "</switches><pipes quantity='3' water_fade_speed='2.5' "
                "sound_fade_time='0.5'>" +
                pipeElement(0, {"0"}) + pipeElement(1, {"2", "1,3"}) + pipeElement(2, {"3"}) +
                "</pipes><solution closed_switches='0,2,3'/></config>",
            "<scene>" + switchObject(0) + switchObject(1) + switchObject(2) + switchObject(3) + waterObject(0) +
                waterObject(1) + waterObject(2) + "</scene>",
            {}};
}

// Seven switches of their own groups over four pipes: more than the sound tables hold.
MinigameTest::FixtureMinigame wideFixture()
{
    // Groups run 0 to 6 and pipes 0 to 3, while the tables end at index 5 and index 2, so group 6
    // and pipe 3 are the first without a sound. The scene has no water nodes, which also runs the
    // missing-node paths.
    std::string switches;
    std::string scene;
    for (unsigned i = 0; i < 7; ++i)
    {
        switches += switchElement(i, i, true);
        scene += switchObject(i);
    }
    return {"pipes",
            "<config>" + common() + "<switches quantity='7' groups_quantity='7' rotation_speed='450'>" + switches +
                "</switches><pipes quantity='4' water_fade_speed='2.5' sound_fade_time='0'>" + pipeElement(0, {"0"}) +
                pipeElement(1, {"1"}) + pipeElement(2, {"2"}) + pipeElement(3, {"6"}) +
                "</pipes><solution closed_switches='0,1,2,6'/></config>",
            "<scene>" + scene + "</scene>",
            {}};
}

MinigameTest::FixtureMinigame withSounds(MinigameTest::FixtureMinigame fixture)
{
    std::vector<std::string> sounds(Const::sfxSwitch.begin(), Const::sfxSwitch.end());
    sounds.insert(sounds.end(), Const::sfxLoopedWaterFromPipe.begin(), Const::sfxLoopedWaterFromPipe.end());
    sounds.emplace_back(Const::sfxWin);
    // The constants start with a slash and have no extension; the file keys drop the first and add
    // ".ogg".
    for (const std::string& sound : sounds)
        fixture.files[sound.substr(1) + ".ogg"] = MinigameTest::secondsLongSound();
    return fixture;
}

const MinigameTest::FixtureMinigameData& pipesData()
{
    // Built on the first call and then shared by the tests in this process, so a test must not
    // depend on changing it.
    static const MinigameTest::FixtureMinigameData data(withSounds(pipesFixture()));
    return data;
}

const MinigameTest::FixtureMinigameData& wideData()
{
    static const MinigameTest::FixtureMinigameData data(withSounds(wideFixture()));
    return data;
}

class PipesTest : public MinigameTest::FixturePlay<Puzzle, Model>
{
protected:
    void start(const std::function<void(Model&)>& setUp = {},
               const MinigameTest::FixtureMinigameData& data = pipesData())
    {
        FixturePlay::start(data, setUp);
    }

    std::size_t playing(const char* sound) const { return MinigameTest::timesPlaying(*game_, sound); }

    // Which pipes hold a loop sound.
    std::vector<bool> loops() const
    {
        // A slot is cleared as soon as its fade-out begins, so this can be false while playing()
        // still counts the sound.
        std::vector<bool> held;
        for (const std::optional<int>& sound : puzzle().getWaterSounds())
            held.push_back(sound.has_value());
        return held;
    }

    // The switch node's rotation about Z, from its quaternion.
    float shownAngle(std::size_t index) const
    {
        const Quaternion& q = puzzle().animation().getSwitchNode(index)->getRotation();
        // A turn by a about Z has z = sin(a/2) and w = cos(a/2). For a quarter turn both are about
        // 0.7071, atan2 gives pi/4, and doubling it gives pi/2.
        return 2.0f * std::atan2(q.z, q.w);
    }

    float angleTarget(std::size_t index) const { return puzzle().animation().getSwitchAngle(index).target_.x; }
    float opacityTarget(std::size_t index) const { return puzzle().animation().getWaterOpacity(index).target_.x; }
    float opacity(std::size_t index) const { return puzzle().animation().getWaterOpacity(index).current_.x; }

    // Dereferences the water node, so this and waterShown() need a fixture whose scene has water;
    // wideFixture() has none.
    bool emitting(std::size_t index) const
    {
        return ParticleMesh::isEmittingRecursive(*puzzle().animation().getWaterNode(index));
    }
    bool waterShown(std::size_t index) const
    {
        return puzzle().animation().getWaterNode(index)->asObject2d()->isVisible();
    }
};

TEST_F(PipesTest, EnteringStartsALoopPerPouringPipe)
{
    start();
    EXPECT_EQ(loops(), (std::vector<bool>{true, true, true}));
    for (const char* loop : Const::sfxLoopedWaterFromPipe)
        EXPECT_EQ(playing(loop), 1u) << loop;
    // Checked right after entry: setup() starts each changer at its target, so switch 1 already
    // stands closed instead of turning there.
    EXPECT_NEAR(shownAngle(1), pi / 2, 1e-5) << "closed";
    EXPECT_NEAR(shownAngle(0), 0.0f, 1e-5);
    for (std::size_t pipe = 0; pipe < 3; ++pipe)
    {
        EXPECT_TRUE(waterShown(pipe));
        EXPECT_TRUE(emitting(pipe));
        EXPECT_EQ(opacity(pipe), 1.0f);
    }
    EXPECT_NE(active<Active>(*game_), nullptr);
}

TEST_F(PipesTest, OnlyTheSwitchesTakeClicks)
{
    start();
    // The event carries a pointer to the optional, which stays unset unless a reaction writes a
    // cursor through it.
    const auto cursorAt = [&](Point at) {
        std::optional<CrcString> cursor;
        game_->root().getFsm().processEvent(LocationEvents::UpdateCursor(at.x, at.y, &cursor));
        return cursor ? cursor->text : std::string();
    };
    EXPECT_EQ(cursorAt(switchAt(2)), "interact");
    // The point 600, 650 lies clear of every object: the switch row spans y 480 to 520 and ends at
    // x 460.
    EXPECT_NE(cursorAt({600, 650}), "interact");
    click({600, 650});
    // One flag per group, so three for this fixture; all false means the stray click never reached
    // the model.
    EXPECT_EQ(model().getGroupFlipped(), (std::vector<bool>{false, false, false}));
    for (const char* sound : Const::sfxSwitch)
        EXPECT_EQ(playing(sound), 0u);
}

// Switch 1 turns group 0: switches 0 and 1 turn, pipe 0 stops and its loop
// fades out; clicked again, all of it comes back.
TEST_F(PipesTest, AClickTurnsItsGroupAndRetargetsWhatChanged)
{
    start();
    click(switchAt(1));
    EXPECT_EQ(playing(Const::sfxSwitch[0]), 1u);
    EXPECT_NEAR(angleTarget(0), pi / 2, 1e-5);
    EXPECT_NEAR(angleTarget(1), 0.0f, 1e-5);
    EXPECT_NEAR(angleTarget(2), 0.0f, 1e-5);
    EXPECT_EQ(opacityTarget(0), 0.0f);
    // Pipe 1 still pours: switch 2 is open, and the click has opened switch 1, which its other
    // solution needs closed.
    EXPECT_EQ(opacityTarget(1), 1.0f);
    EXPECT_EQ(loops(), (std::vector<bool>{false, true, true}));
    EXPECT_FALSE(emitting(0));
    EXPECT_TRUE(emitting(1));
    // The slot is already empty, but the sound lives on for the configured fade time.
    EXPECT_EQ(playing(Const::sfxLoopedWaterFromPipe[0]), 1u) << "fading out";
    frames(7);
    EXPECT_NEAR(shownAngle(0), pi / 2, 1e-5);
    EXPECT_NEAR(shownAngle(1), 0.0f, 1e-5);
    EXPECT_EQ(opacity(0), 0.0f);
    EXPECT_TRUE(waterShown(0)) << "faded, not hidden";
    EXPECT_EQ(playing(Const::sfxLoopedWaterFromPipe[0]), 0u) << "faded out within half a second";

    // Switch 0 shares group 0 with switch 1, so clicking it undoes the earlier click.
    click(switchAt(0));
    // Two, because the first valve sound is still playing; the fixture's clips must outlast the
    // frames run in between.
    EXPECT_EQ(playing(Const::sfxSwitch[0]), 2u);
    EXPECT_EQ(opacityTarget(0), 1.0f);
    EXPECT_EQ(loops(), (std::vector<bool>{true, true, true}));
    EXPECT_EQ(playing(Const::sfxLoopedWaterFromPipe[0]), 1u);
    EXPECT_TRUE(emitting(0));
    frames(5);
    EXPECT_EQ(opacity(0), 1.0f);
    EXPECT_NEAR(shownAngle(0), 0.0f, 1e-5);
}

// Switches 0, 2 and 3 close every pipe; the hint points at each in turn.
TEST_F(PipesTest, ClosingTheFullSolutionWinsAndTheHintFollowsIt)
{
    start();
    // The order matters: each hint names the first open switch of the solution, and the click that
    // follows closes it, so the next round moves on from 0 to 2 to 3.
    for (unsigned next : {0u, 2u, 3u})
    {
        HudProbe::seen().clear();
        Harness::post(*game_, HudEvents::HintRequested());
        frames();
        const Point at = switchAt(next);
        EXPECT_EQ(HudProbe::hintsSeen(),
                  (Strings{"PlayHintVfx 0 at " + std::to_string(at.x) + "," + std::to_string(at.y), "NotifyHintUsed"}));
        click(at);
    }
    EXPECT_TRUE(model().isSolved());
    EXPECT_NE(active<SolvedIdle>(*game_), nullptr);
    EXPECT_EQ(playing(Const::sfxWin), 1u);
    EXPECT_EQ(loops(), (std::vector<bool>{false, false, false}));
    HudProbe::seen().clear();
    // With 0, 2 and 3 closed, the hint loop in Puzzle has no open switch left to point at, so no
    // effect may be posted.
    Harness::post(*game_, HudEvents::HintRequested());
    frames(8);
    EXPECT_EQ(HudProbe::hintsSeen(), Strings{"NotifyHintUnavailable"});
    EXPECT_NE(active<Solved>(*game_), nullptr);
    // Pipe 2 stopped with the last click, so its fade was still ahead when the puzzle was won.
    // Puzzle outlives the change of child state and keeps stepping it.
    EXPECT_EQ(opacity(2), 0.0f) << "the fades go on after the win";
}

// Switch 1 opens with switch 0 closed; it is no switch of the full solution.
TEST_F(PipesTest, TheHintPassesOverOpenSwitchesOutsideTheFullSolution)
{
    start();
    click(switchAt(1));
    ASSERT_TRUE(model().isSwitchOpen(1));
    HudProbe::seen().clear();
    Harness::post(*game_, HudEvents::HintRequested());
    frames();
    // Switch 0 is closed by the group flip and skipped, and switch 1 is open but not in the
    // solution list, so the hint falls on switch 2 at 360, 500.
    const Point at = switchAt(2);
    EXPECT_EQ(HudProbe::hintsSeen(),
              (Strings{"PlayHintVfx 0 at " + std::to_string(at.x) + "," + std::to_string(at.y), "NotifyHintUsed"}));
}

// A skip closes the full solution: the loops and emitters stop; only a
// click fades the water.
TEST_F(PipesTest, SkipStopsTheWaterAndItsSound)
{
    start();
    Harness::post(*game_, GameEvents::SkipMinigame());
    frames(2);
    EXPECT_NE(active<SolvedIdle>(*game_), nullptr);
    EXPECT_EQ(loops(), (std::vector<bool>{false, false, false}));
    EXPECT_FALSE(emitting(1));
    // The skip bypasses toggleSwitch(), so this target comes from refresh(), which retargets the
    // switches but leaves the water opacity at the 1.0 given in setup().
    EXPECT_NEAR(angleTarget(0), pi / 2, 1e-5);
    EXPECT_EQ(opacityTarget(0), 1.0f);
    frames(3);
    EXPECT_NEAR(shownAngle(3), pi / 2, 1e-5);
}

TEST_F(PipesTest, LeavingStopsEveryLoop)
{
    start();
    Harness::post(*game_, LocationEvents::GotoSection("attic", false, false));
    // Enough frames for the section change to destroy Puzzle, whose destructor starts the
    // fade-outs, and for those fades to end.
    frames(20);
    EXPECT_EQ(active<Puzzle>(*game_), nullptr);
    for (const char* loop : Const::sfxLoopedWaterFromPipe)
        EXPECT_EQ(playing(loop), 0u) << loop;
}

// Beyond the tables nothing plays; the missing sounds are told once.
TEST_F(PipesTest, GroupsAndPipesBeyondTheSoundTablesPlayNothing)
{
    start({}, wideData());
    // Pipe 3 pours too, but it has no entry in the loop table, so its slot stays empty.
    EXPECT_EQ(loops(), (std::vector<bool>{true, true, true, false}));
    EXPECT_EQ(game_->log().count("idxPipe < ARRAY_SIZE(Const::sfxLoopedWaterFromPipe)"), 1u);
    click(switchAt(6));
    EXPECT_TRUE(model().isPipeSolved(3));
    // The second click makes pipe 3 pour again and plays group 6 again, so both missing sounds
    // come up once more; the counts below must still be one.
    click(switchAt(6));
    EXPECT_FALSE(model().isPipeSolved(3));
    EXPECT_EQ(game_->log().count("switchGroupId < ARRAY_SIZE(Const::sfxSwitch)"), 1u);
    EXPECT_EQ(game_->log().count("idxPipe < ARRAY_SIZE(Const::sfxLoopedWaterFromPipe)"), 1u);
    // Group 5 is the last index in the switch table, so it must still play after group 6 was
    // reported.
    click(switchAt(5));
    EXPECT_EQ(playing(Const::sfxSwitch[5]), 1u);
}
}
