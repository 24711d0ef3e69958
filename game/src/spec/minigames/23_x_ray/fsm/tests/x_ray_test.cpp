// The X-ray played in a fixture section of the running game: switches
// clicked with their sounds, the shot's three phases over fixed frames, the
// picture taken, the hint, the skip and a scene that lacks objects.
#include "game/src/spec/minigames/23_x_ray/fsm/fsm_pz23.h"
#include "game/src/spec/minigames/23_x_ray/fsm/fsm_pz23_active.h"
#include "game/src/spec/minigames/23_x_ray/gamecore/gamecore_pz23.h"

#include "game/src/fsm/game_events.h"
#include "game/src/fsm/location/puzzles/tests/attic_safe.h"
#include "game/src/fsm/location/puzzles/tests/fixture_play.h"
#include "game/src/fsm/location/tests/location_play.h"

#include "engine/internals/engine/scene2d.h"
#include "engine/internals/engine/scene_object2d.h"
#include "game/src/fsm/gameplay.h"
#include "game/src/gamecore/section.h"
#include "engine/internals/particle/mesh/particle_mesh_component.h"

#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace XRayTests
{
using namespace FsmStates::LocationStates::Puzzles::XRay;
using Gamecore::Puzzles::XRay::Model;
using LocationPlay::active;
using MinigameTest::HudProbe;
using MinigameTest::Point;
using Strings = std::vector<std::string>;

// Namespace strings are initialised from top to bottom, so the folder must stay above the four
// paths built from it.
const std::string soundFolder = "/sound/sfx/minigames/pz23_x_ray/";
const std::string switchOn = soundFolder + "sfx_x-ray_switch_on";
const std::string switchOff = soundFolder + "sfx_x-ray_switch_off";
const std::string winSound = soundFolder + "sfx_x-ray_win";
const std::string wrongSound = soundFolder + "sfx_x-ray_wrong";
const char* const pictures = "/minigames/pz05_opening_veltos_office/resources/";
// The finish script raises this text as a Lua error. The log then holds it once for each run of
// the script, and a count of 1 proves that the game finished once.
const char* const finishMark = "x-ray on_finish ran";

// Only on_finish names a script, so no other script can add to the log. The extra folders are
// where the test's sounds and pictures lie.
const std::string config =
    "<config><scripts><on_enter src=''/><on_exit src=''/><on_finish src='on_finish.lua'/><on_help src=''/>"
    "</scripts><skip allow_after_seconds='10'/><after_solved_idle_time value='0.5'/>"
    "<extra_resource_dependencies><dir src='/sound/sfx/minigames/pz23_x_ray'/>"
    "<dir src='/minigames/pz05_opening_veltos_office/resources'/></extra_resource_dependencies></config>";

// A lower z lies nearer to the player: the masks at 6 are in front of the looks at 7, and the
// cover at 5 is in front of the button at 7.
std::string object(const std::string& name, const char* picture, int x, int y, int z = 7)
{
    return "<object2d name='" + name + "'><texture src='" + pictures + picture + "'/><position x='" +
           std::to_string(x) + "' y='" + std::to_string(y) + "' z='" + std::to_string(z) + "'/></object2d>";
}

// Switch n (from 1) at x 100 n, y 100: its mask 40 by 50 in front of its
// looks. The button (30 by 56, transparent at its edges) at (700, 300) under
// a cover over its upper part; the pictures at y 400. Without is the name of
// an object left out.
std::string scene(const std::string& without = "")
{
    std::string text = "<scene>";
    for (int n = 1; n <= 8; ++n)
    {
        // A single digit follows the 0, which holds as long as n stays below 10.
        const std::string name = "switch0" + std::to_string(n);
        // Both looks stand at the same place, so a test tells them apart by which one is enabled.
        // The mask shares that corner, as for switch 3 at (300, 100).
        text += object(name + "_on", "plunger.png", 100 * n, 100) + object(name + "_off", "plunger.png", 100 * n, 100) +
                object(name + "_mask", "lock.png", 100 * n, 100, 6);
    }
    // Only these elements can be left out by name; the switches are written in any case. They
    // stand in the text in this order, after the switches.
    const std::pair<const char*, std::string> named[] = {
        {"button_mask", object("button_mask", "plunger.png", 700, 300)},
        {"cover", object("cover", "lock.png", 690, 290, 5)},
        {"light_correct", object("light_correct", "plunger.png", 800, 500)},
        {"light_wrong", object("light_wrong", "plunger.png", 850, 500)},
        {"reward_correct", object("reward_correct", "lock.png", 200, 400)},
        {"reward_wrong", object("reward_wrong", "lock.png", 300, 400)},
        {"on_fx", "<node name='on_fx'><position x='500' y='500' z='6'/><connected_particles>"
                  "<particles src='/particles/hob/hob_found_glow.psysl'/></connected_particles></node>"},
    };
    for (const auto& [name, element] : named)
        if (name != without)
            text += element;
    return text + "</scene>";
}

// Out by 200 to the right over a second.
const std::string rewardAnimation =
    "<animation_set looped='0'><animation applier='position' priority='1' weight='1' start='0' looped='0' "
    "type='keys'><keys type='vector3'><vector3><key time='0'>0 0 0</key><key time='1'>200 0 0</key></vector3>"
    "</keys></animation></animation_set>";

// Packs the scene with the files it needs: the finish script, the animation of the pictures and
// the four sounds.
MinigameTest::FixtureMinigame machine(const std::string& without = "")
{
    MinigameTest::FixtureMinigame fixture{
        "x_ray",
        config,
        scene(without),
        {{"minigames/fixture/on_finish.lua", std::string("error(\"") + finishMark + "\")\n"},
         {"minigames/pz23_x_ray/resources/reward.animset", rewardAnimation}}};
    // The keys have no leading slash and carry the extension: "/sound/x" becomes "sound/x.ogg".
    // The sounds are long, so that one started by an earlier click still plays when a test counts
    // them.
    for (const std::string& sound : {switchOn, switchOff, winSound, wrongSound})
        fixture.files[sound.substr(1) + ".ogg"] = MinigameTest::secondsLongSound();
    return fixture;
}

// Built on the first call and then shared by the tests. Waiting for that call also ensures that
// the strings above are initialised before machine() reads them.
const MinigameTest::FixtureMinigameData& machineData()
{
    static const MinigameTest::FixtureMinigameData data(machine());
    return data;
}

// The index counts from 0 but the names from 1: index 1 is switch02 at (200, 100), and the point
// (220, 125) is the middle of its 40 by 50 mask.
Point switchAt(int index)
{
    return {100 * (index + 1) + 20, 125};
}

// The button spans x 700 to 730 and y 300 to 356, and the cover x 690 to 730 and y 290 to 340. At
// y 350 the button lies free, at y 328 it is covered.
const Point button{715, 350};
const Point buttonUnderCover{715, 328};
// Two pixels in from the left edge: inside the button's rectangle, but on a transparent pixel.
const Point buttonEdgeUnderCover{702, 328};
// Slid out by 200.
const Point correctPicture{420, 425};

// Helpers to start the X-ray and read its scene. Those that search the section's nodes hold its
// view lock while they do so.
class XRayTest : public MinigameTest::FixturePlay<Puzzle, Model>
{
protected:
    // setUp changes the model to what a save would hold; data picks another scene than the
    // complete one.
    void start(const std::function<void(Model&)>& setUp = {},
               const MinigameTest::FixtureMinigameData& data = machineData())
    {
        FixturePlay::start(data, setUp);
        // A fatal failure inside the base's start only returns from that function, so it is asked
        // for here before any frame is run.
        ASSERT_FALSE(HasFatalFailure());
        frames();
    }

    // Expects exactly one node of that name. With none, at() throws and the test fails instead of
    // reading past the list. The node must be a 2D object, which is why effectOn looks up on_fx by
    // itself.
    SceneObject2d& node(const std::string& name) const
    {
        Gamecore::Section& section = *puzzle().getSection();
        const std::lock_guard lock(section.getViewLock());
        std::vector<SceneNode*> found;
        section.getScene()->getWorld().findAllNodes(CrcString(name), found);
        EXPECT_EQ(found.size(), 1u) << name;
        return *found.at(0)->asObject2d();
    }

    // How far the picture stands out of its place.
    float out(const char* picture) const { return node(picture).getPositionAddition().x; }

    // The event carries the address of the local variable, so it is processed at once rather than
    // posted, and the answer is there on return. An empty result means that no state set a cursor.
    std::optional<CrcString> cursorAt(Point at) const
    {
        std::optional<CrcString> cursor;
        game_->root().getFsm().processEvent(LocationEvents::UpdateCursor(at.x, at.y, &cursor));
        return cursor;
    }

    // Clicks switches 2, 3, 6 and 8, the ones the solution wants on. A click flips, so all
    // switches must be off before the call.
    void setSolution()
    {
        for (const int index : {1, 2, 5, 7})
            click(switchAt(index));
        ASSERT_TRUE(model().matchesSolution());
    }

    bool shown(const char* name) const { return node(name).isVisible(); }

    // The effect hangs on a plain node, so the node's whole subtree is asked whether anything
    // still emits.
    bool effectOn() const
    {
        Gamecore::Section& section = *puzzle().getSection();
        const std::lock_guard lock(section.getViewLock());
        std::vector<SceneNode*> found;
        section.getScene()->getWorld().findAllNodes(CrcString("on_fx"), found);
        return ParticleMesh::isEmittingRecursive(*found.at(0));
    }

    // Gameplay must be active, since the pointer is used without a test.
    bool exitAllowed() const { return active<FsmStates::Gameplay>(*game_)->queryExitCurrentSection(); }
};

TEST_F(XRayTest, SwitchesFlipWithTheirSounds)
{
    start();
    EXPECT_TRUE(node("switch02_off").isEnabled());
    EXPECT_FALSE(node("switch02_on").isEnabled());
    // The counts add up over the rows because the earlier sounds still play: the third row finds
    // two sounds for on, from switches 2 and 8, and one for off.
    const struct
    {
        const char* name;
        Point at;
        bool on;
        std::size_t ons;
        std::size_t offs;
    } clicks[] = {
        {"switch 2 on", switchAt(1), true, 1, 0},
        {"switch 2 off", switchAt(1), false, 1, 1},
        {"switch 8 on", switchAt(7), true, 2, 1},
    };
    for (const auto& c : clicks)
    {
        SCOPED_TRACE(c.name);
        click(c.at);
        // The row's point tells which switch was meant: x 220 is switch 2 and anything else counts
        // as switch 8. A row for a third switch needs its own case here.
        const std::string switchName = c.at.x == switchAt(1).x ? "switch02" : "switch08";
        const std::size_t index = c.at.x == switchAt(1).x ? 1 : 7;
        EXPECT_EQ(model().isSwitchOn(index), c.on);
        EXPECT_EQ(node(switchName + "_on").isEnabled(), c.on);
        EXPECT_EQ(node(switchName + "_off").isEnabled(), !c.on);
        EXPECT_EQ(MinigameTest::timesPlaying(*game_, switchOn), c.ons);
        EXPECT_EQ(MinigameTest::timesPlaying(*game_, switchOff), c.offs);
    }
    EXPECT_EQ(cursorAt(switchAt(3)), CrcString("interact"));
    EXPECT_EQ(Harness::errors(*game_), "");
}

// The button counts by its own picture's pixels, whatever lies over it; a
// click starts the shot only on the button itself.
TEST_F(XRayTest, TheButtonsPictureTakesTheCursorButOnlyItselfTheClick)
{
    start();
    // Both points lie under the cover, yet the answers differ: the button's own pixels decide,
    // opaque at the first point and transparent at the second.
    EXPECT_EQ(cursorAt(buttonUnderCover), CrcString("interact"));
    EXPECT_EQ(cursorAt(buttonEdgeUnderCover), CrcString("idle"));
    // The cover lies in front at this point and gets the click, so no shot starts even though the
    // cursor invited one.
    click(buttonUnderCover);
    EXPECT_NE(active<Idle>(*game_), nullptr);
    click(button);
    EXPECT_NE(active<Shot>(*game_), nullptr);
    EXPECT_EQ(cursorAt(button), std::nullopt) << "no cursor of its own during the shot";
}

// A second per phase, the timer tested strictly below 0: frames of half a
// second reach each phase's end exactly and go on only with the next, after
// which the next phase's second starts afresh.
TEST_F(XRayTest, AWrongShotShowsTheWrongLampThenTheWrongPictureAndReturns)
{
    start();
    EXPECT_TRUE(shown("reward_wrong")) << "out while the switches are set";
    // 200 is the end of the animation's one-second path, so the picture starts fully out.
    EXPECT_EQ(out("reward_wrong"), 200.0f);
    EXPECT_FALSE(effectOn());
    EXPECT_TRUE(exitAllowed());
    // All switches are off, which differs from the solution at switch 2, so this shot is a wrong
    // one.
    click(button);
    EXPECT_EQ(MinigameTest::timesPlaying(*game_, wrongSound), 1u);
    EXPECT_TRUE(effectOn());
    EXPECT_FALSE(exitAllowed()) << "not during the shot";
    const Shot* shot = active<Shot>(*game_);
    ASSERT_NE(shot, nullptr);
    // The timer of phase 0 reads 0.5 and then 0.0 after two frames, which is not below 0; the
    // third frame starts phase 1 with a full second. Each phase thus takes three frames, and the
    // ninth, after the table, ends the shot.
    const struct
    {
        int phase;
        bool wrongLamp;
    } steps[] = {{0, false}, {0, false}, {1, true}, {1, true}, {1, true}, {2, false}, {2, false}, {2, false}};
    for (const auto& step : steps)
    {
        game_->step(0.5f);
        // The second frame completes the first second, so the picture is back in its place; the
        // tolerance allows for a rest of the movement.
        if (&step == &steps[1])
            EXPECT_NEAR(out("reward_wrong"), 0.0f, 1.0f) << "slid back in over the first second";
        // The sixth frame is the one that enters phase 2, so the slide out has begun but has not
        // reached its end.
        if (&step == &steps[5])
            EXPECT_LT(out("reward_wrong"), 200.0f) << "sliding out again";
        // The same state object must still be active before its phase is read through the pointer.
        ASSERT_EQ(active<Shot>(*game_), shot);
        EXPECT_EQ(shot->getPhase(), step.phase);
        EXPECT_EQ(shown("light_wrong"), step.wrongLamp);
        EXPECT_FALSE(shown("light_correct"));
        EXPECT_FALSE(model().isSolved());
    }
    game_->step(0.5f);
    ASSERT_NE(active<Idle>(*game_), nullptr);
    EXPECT_EQ(out("reward_wrong"), 200.0f);
    EXPECT_FALSE(effectOn());
    EXPECT_TRUE(exitAllowed());
    EXPECT_EQ(Harness::errors(*game_), "");
}

TEST_F(XRayTest, ARightShotShowsThePictureToBeTaken)
{
    start();
    setSolution();
    // The probe keeps what it has seen, so it is emptied first and the comparison covers this hint
    // alone.
    HudProbe::seen().clear();
    Harness::post(*game_, HudEvents::HintRequested());
    frames();
    // With the switches right, the hint goes to the corner of the button at (700, 300).
    EXPECT_EQ(HudProbe::hintsSeen(), (Strings{"PlayHintVfx 0 at 700,300", "NotifyHintUsed"}));
    click(button);
    EXPECT_EQ(MinigameTest::timesPlaying(*game_, winSound), 1u);
    // Three frames lead into phase 1, where the lamp lights; the shot does not yet count as
    // solved.
    game_->step(0.5f, 3);
    EXPECT_TRUE(shown("light_correct"));
    EXPECT_FALSE(shown("light_wrong"));
    EXPECT_FALSE(model().isSolved());
    // Three more lead into phase 2. The model is solved from here on, while the picture still
    // slides out and Shot stays active.
    game_->step(0.5f, 3);
    EXPECT_TRUE(model().isSolved());
    EXPECT_TRUE(shown("reward_correct"));
    EXPECT_FALSE(shown("light_correct"));
    EXPECT_NE(active<Shot>(*game_), nullptr);
    game_->step(0.5f, 3);
    ASSERT_NE(active<Reward>(*game_), nullptr);
    EXPECT_EQ(out("reward_correct"), 200.0f);
    EXPECT_EQ(cursorAt(correctPicture), CrcString("interact"));

    HudProbe::seen().clear();
    Harness::post(*game_, HudEvents::HintRequested());
    frames();
    // The hint follows the picture: its place at x 200 plus the slide of 200 gives 400.
    EXPECT_EQ(HudProbe::hintsSeen(), (Strings{"PlayHintVfx 0 at 400,400", "NotifyHintUsed"}));

    click(correctPicture);
    EXPECT_TRUE(model().isRewardTaken());
    EXPECT_TRUE(shown("reward_correct")) << "the taken film stays in the viewer";
    ASSERT_TRUE(LocationPlay::stepUntil(
        *game_, [&] { return active<Solved>(*game_) != nullptr; }, 20));
    EXPECT_TRUE(shown("reward_correct"));
    EXPECT_EQ(out("reward_correct"), 200.0f);
    EXPECT_TRUE(model().isFinished());
    EXPECT_EQ(game_->log().count(finishMark), 1u);
}

TEST_F(XRayTest, TheHintPointsAtTheFirstWrongSwitch)
{
    // Switch 1 is on but should be off. Switches 2, 3, 6 and 8 are wrong too, and the lowest must
    // win, which is the one at (100, 100).
    start([](Model& saved) { saved.flipSwitch(0); });
    Harness::post(*game_, HudEvents::HintRequested());
    frames();
    EXPECT_EQ(HudProbe::hintsSeen(), (Strings{"PlayHintVfx 0 at 100,100", "NotifyHintUsed"}));
}

// A game saved with the picture out resumes with it at its end pose.
TEST_F(XRayTest, AGameSavedBeforeThePictureWasTakenResumesWithItOut)
{
    // Solved but not taken. The switches are left off, so it is the flag and not their setting
    // that must lead to Reward.
    start([](Model& saved) { saved.setSolved(); });
    ASSERT_NE(active<Reward>(*game_), nullptr);
    EXPECT_TRUE(shown("reward_correct"));
    EXPECT_EQ(out("reward_correct"), 200.0f);
}

TEST_F(XRayTest, ASkipDuringTheShotEndsItAndShowsTheSolution)
{
    start();
    click(button);
    // Stops in phase 1 with the wrong lamp lit, so the check below shows that the skip puts it
    // out.
    game_->step(0.5f, 3);
    ASSERT_NE(active<Shot>(*game_), nullptr);
    Harness::post(*game_, GameEvents::SkipMinigame());
    frames();
    EXPECT_EQ(active<Shot>(*game_), nullptr);
    EXPECT_FALSE(effectOn()) << "the effect stops with the shot";
    EXPECT_NE(active<SolvedIdle>(*game_), nullptr);
    // Switches 1 and 2 stand for the whole solution here: the first stays off, the second is
    // turned on.
    EXPECT_TRUE(node("switch02_on").isEnabled());
    EXPECT_FALSE(node("switch01_on").isEnabled());
    EXPECT_FALSE(shown("light_wrong"));
    // The skipped machine shows the right film, as a right shot does.
    EXPECT_TRUE(shown("reward_correct"));
    ASSERT_TRUE(LocationPlay::stepUntil(
        *game_, [&] { return active<Solved>(*game_) != nullptr; }, 20));
    frames();
    EXPECT_TRUE(shown("reward_correct"));
    EXPECT_EQ(out("reward_correct"), 200.0f);
    EXPECT_EQ(game_->log().count(finishMark), 1u);
}

// Set up as far as its objects were found: without the button no shot
// starts; without the pictures a right shot's picture is taken at once.
TEST_F(XRayTest, AScenesMissingObjectsAreLeftOutOfPlay)
{
    {
        static const MinigameTest::FixtureMinigameData noButton(machine("button_mask"));
        start({}, noButton);
        EXPECT_TRUE(game_->log().contains("scene node \"button_mask\" not found"));
        click(switchAt(1));
        click(button);
        EXPECT_NE(active<Idle>(*game_), nullptr);
        Harness::post(*game_, HudEvents::HintRequested());
        frames();
        // Switches 3, 6 and 8 are still wrong, yet no hint is given for them when the button is
        // missing.
        EXPECT_EQ(HudProbe::hintsSeen(), Strings{"NotifyHintUnavailable"});
        Harness::post(*game_, GameEvents::SkipMinigame());
        EXPECT_TRUE(LocationPlay::stepUntil(
            *game_, [&] { return active<Solved>(*game_) != nullptr; }, 20));
    }
    // The first game is let go before the second one starts in the same fixture.
    game_.reset();
    {
        // Only the wrong picture is left out; the right one is still in the scene.
        static const MinigameTest::FixtureMinigameData noPictures(machine("reward_wrong"));
        // Its switches come after the pictures and were not set up: set as a save left them.
        start(
            [](Model& saved) {
                for (const std::size_t index : {1, 2, 5, 7})
                    saved.flipSwitch(index);
            },
            noPictures);
        EXPECT_TRUE(game_->log().contains("scene node \"reward_wrong\" not found"));
        click(button);
        // Nine frames are the whole shot, three for each phase. The picture then counts as taken
        // without a click.
        game_->step(0.5f, 9);
        EXPECT_TRUE(model().isSolved());
        EXPECT_TRUE(model().isRewardTaken());
        EXPECT_TRUE(LocationPlay::stepUntil(
            *game_, [&] { return active<Solved>(*game_) != nullptr; }, 20));
    }
}
}
