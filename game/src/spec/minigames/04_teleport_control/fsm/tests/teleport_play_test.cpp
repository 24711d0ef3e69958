// The teleport device played in a fixture section of the running game: the
// switches, the power with its game variable and gray world, the flicker, the
// broken pipe, the spring-back, the hint and the skip.
#include "game/src/fsm/game_events.h"
#include "game/src/fsm/location/puzzles/tests/attic_safe.h"
#include "game/src/fsm/location/puzzles/tests/fixture_minigame.h"
#include "game/src/fsm/location/tests/location_play.h"
#include "game/src/spec/minigames/04_teleport_control/fsm/fsm_pz04.h"
#include "game/src/spec/minigames/04_teleport_control/gamecore/gamecore_pz04.h"

#include "engine/internals/engine/scene2d.h"
#include "engine/internals/engine/scene_object2d.h"
#include "game/src/gamecore/location_base.h"
#include "game/src/gamecore/model.h"
#include "game/src/gamecore/section.h"
#include "game/src/gamecore/variable_val.h"
#include "game/src/snd/sound_player.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace
{
namespace Teleport = FsmStates::LocationStates::Puzzles::TeleportControl;
using LocationPlay::active;
using LocationPlay::frame;
using Strings = std::vector<std::string>;

// The player reports its sounds under this folder with a leading slash and without the file
// extension, while the fixture registers its files with neither the slash nor a bare name;
// played() depends on that form.
const std::string soundFolder = "/sound/sfx/minigames/pz04_teleport_control/";
const std::string reactives = "game/minigames/teleport_control/reactives/";

// Red, yellow and a broken blue pipe driven by switches 1 to 3; switch 4
// drives nothing. The orange lamp wants red and yellow, the other yellow.
// Pipes flicker for 0.3 s: dark at 0.1 and 0.2, lit from 0.3.
std::string deviceConfig()
{
    // The flicker numbers keep a pipe dark until the stop time: at 0.2 the sum is 0.6 * 0.4 plus
    // the squared sine of 0.36, about 0.36, well under the threshold of 1.1. The orange lamp also
    // holds the blue pipe, which its desired mix leaves out, so a solved device needs switch 3
    // off.
    return "<config><scripts><on_enter src=''/><on_exit src=''/><on_finish src=''/><on_help src=''/></scripts>"
           "<skip allow_after_seconds='10'/><after_solved_idle_time value='0.3'/><extra_resource_dependencies/>"
           "<screen_effect gray='1'/><final_particles/><color_mixes>"
           "<color_mix colors='red' value='FF0000'/><color_mix colors='yellow' value='FFFF00'/>"
           "<color_mix colors='red|yellow' value='FF8000'/></color_mixes>"
           "<light alpha_on='0.75' alpha_solved='1'/><pipes><pipe node='pipe_red' color='red'/>"
           "<pipe node='pipe_yellow' color='yellow'/><pipe node='pipe_blue' color='blue' broken='1'/></pipes>"
           "<switches><switch pipe_name='pipe_red'/><switch pipe_name='pipe_yellow'/>"
           "<switch pipe_name='pipe_blue'/><switch/></switches><lamps>"
           "<lamp node='lamp_orange' desired_mix='red|yellow'><pipes><pipe name='pipe_red'/>"
           "<pipe name='pipe_yellow'/><pipe name='pipe_blue'/></pipes></lamp>"
           "<lamp node='lamp_yellow' desired_mix='yellow'><pipes><pipe name='pipe_yellow'/></pipes></lamp></lamps>"
           "<power><pipe name='pipe_power'/><button on='button_on' off='button_off' glint='glint.pset'/></power>"
           "<timings><pipe_blink stop_time='0.3' time_mul='3' shift_mul='0.4' threshold='1.1'/>"
           "<switch auto_reset_time='0.5'/><gray_effect disable_time='0.3'/></timings></config>";
}

// The position given here is what click() aims from and what the hint lines are compared with, so
// moving an object changes the expected coordinates in the tests.
std::string object(const std::string& name, int x, int y)
{
    return "<object2d name='" + name + "'><texture src='/scenes/attic/shard.png'/><position x='" + std::to_string(x) +
           "' y='" + std::to_string(y) + "' z='-1'/></object2d>";
}

std::string deviceScene()
{
    std::string scene = "<scene>";
    const char* pipes[] = {"pipe_red", "pipe_yellow", "pipe_blue", "pipe_power"};
    for (int p = 0; p < 4; ++p)
        scene += object(pipes[p], 100 + 100 * p, 300);
    scene += object("lamp_orange", 100, 100) + object("lamp_yellow", 300, 100);
    // Switches are numbered from 1 in the node names but from 0 in the model, so switch_1_mask
    // belongs to isSwitchOn(0). The mask takes the clicks; the on and off pictures sit lower, at
    // 660 and 700, which lets a hint's position tell which of them it points at.
    for (int k = 1; k <= 4; ++k)
    {
        const std::string number = std::to_string(k);
        scene += object("switch_" + number + "_mask", 100 * k, 600) + object("switch_" + number + "_on", 100 * k, 660) +
                 object("switch_" + number + "_off", 100 * k, 700);
    }
    // Both button pictures share one place, so a click lands on whichever of them is shown.
    scene += object("button_on", 800, 600) + object("button_off", 800, 600) + object("symbols_clue", 800, 100);
    return scene + "</scene>";
}

MinigameTest::FixtureMinigame deviceFixture()
{
    // Long enough to be still held when a test on a busy machine notes it.
    const std::string tone = MinigameTest::secondsLongSound();
    MinigameTest::FixtureMinigame fixture{"teleport_control", deviceConfig(), deviceScene(), {}};
    for (const char* name : {"sfx_pipe_launch", "sfx_pipe_fail", "sfx_switch", "sfx_devise_buzz", "sfx_devise_launch",
                             "sfx_device_shut", "sfx_pipe_win"})
        fixture.files["sound/sfx/minigames/pz04_teleport_control/" + std::string(name) + ".ogg"] = tone;
    return fixture;
}

class TeleportPlayTest : public ::testing::Test
{
protected:
    // Built on first use and shared by the tests of this suite; the game itself is a member of the
    // fixture object, so each test starts a fresh one from these options.
    static const MinigameTest::FixtureMinigameData& data()
    {
        static const MinigameTest::FixtureMinigameData fixture(deviceFixture());
        return fixture;
    }

    void SetUp() override
    {
        MinigameTest::enterFixtureMinigame(game_);
        // A fatal assertion inside the helper only returns from the helper, so SetUp has to stop
        // by itself when entering failed.
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(LocationPlay::stepUntil(game_, [&] { return active<Teleport::Active>(game_) != nullptr; }));
        game_.step(frame);
        // The sounds of the entry are noted and then dropped from played_, but their ids stay in
        // seenSounds_. A sound still running from before the test is therefore not counted as a
        // new one later.
        noteSounds();
        played_.clear();
        MinigameTest::HudProbe::seen().clear();
    }

    Gamecore::Puzzles::TeleportControl::Model& device()
    {
        return static_cast<Gamecore::Puzzles::TeleportControl::Model&>(MinigameTest::fixtureModel(game_));
    }

    SceneObject2d& node(const std::string& name)
    {
        Gamecore::Section* section = LocationPlay::location(game_).getLocation()->getSection("fixture");
        return *section->getScene()->getWorld().findNode(CrcString(name.c_str()))->asObject2d();
    }

    // One click takes three frames: move, press and release. The device's timers run on during
    // them, so a test that counts time after a click starts from the frame of the release. The 12
    // added to both coordinates moves the point off the node's very corner.
    void click(const std::string& name)
    {
        const Vector3 at = node(name).getPosition();
        const int x = int(at.x) + 12;
        const int y = int(at.y) + 12;
        game_.pushMouseMove(x, y);
        step();
        game_.pushButton(true, SDL_BUTTON_LEFT, x, y);
        step();
        game_.pushButton(false, SDL_BUTTON_LEFT, x, y);
        step();
    }

    // A frame, noting the sounds it starts.
    void step(int frames = 1)
    {
        // Frames go one at a time with a look at the player after each, since a sound that began
        // and ended inside a longer run would go unnoticed.
        for (int i = 0; i < frames; ++i)
        {
            game_.step(frame);
            noteSounds();
        }
    }

    void noteSounds()
    {
        const SoundPlayer& player = game_.root();
        for (int id : player.getSfxIds())
        {
            // A playing sound is listed again frame after frame; only the first sight of its id
            // counts, so played_ holds one entry per start, and two starts of the same file give
            // two.
            if (seenSounds_.insert(id).second)
                played_.insert(player.getSfxName(id).value_or(""));
        }
    }

    std::size_t played(const char* sound) const { return played_.count(soundFolder + sound); }

    std::size_t seen(const std::string& line) const
    {
        const Strings& lines = MinigameTest::HudProbe::seen();
        return std::size_t(std::count(lines.begin(), lines.end(), line));
    }

    // Empty while the game has no such variable, so comparing with true or false also fails when
    // the power never wrote it.
    std::optional<bool> powerVariable()
    {
        const std::optional<Gamecore::VariableVal> value = device().getOwner().getVariable("pz_teleport_device_on");
        return value ? std::optional<bool>(value->getBool()) : std::nullopt;
    }

    int screenEffect() { return int(device().getOwner().getScreenEffect()); }

    GameHarness game_{data().options()};
    std::multiset<std::string> played_;
    std::set<int> seenSounds_;
};

TEST_F(TeleportPlayTest, ASwitchThrownWhileOffSpringsBackWithoutASound)
{
    EXPECT_EQ(screenEffect(), 100) << "gray while the device is off";
    click("switch_1_mask");
    EXPECT_TRUE(device().isSwitchOn(0));
    EXPECT_TRUE(node("switch_1_on").isVisible());
    EXPECT_EQ(played("sfx_switch"), 1u);
    EXPECT_EQ(seen("ShowReactiveTooltip " + reactives + "any_click_device_off"), 1u);
    // Six more frames outlast the auto_reset_time of 0.5. The count of sfx_switch stays at the one
    // from the click, which shows that the way back is silent.
    step(6);
    EXPECT_FALSE(device().isSwitchOn(0));
    EXPECT_TRUE(node("switch_1_off").isVisible());
    EXPECT_EQ(played("sfx_switch"), 1u);
    click("symbols_clue");
    EXPECT_EQ(seen("ShowReactiveTooltip " + reactives + "symbols_click"), 1u);
}

TEST_F(TeleportPlayTest, PowerLightsThePipesWhichFlickerAndABrokenOneThrowsItsSwitch)
{
    click("button_off");
    EXPECT_TRUE(device().isPowerOn());
    EXPECT_EQ(powerVariable(), true);
    EXPECT_EQ(played("sfx_devise_launch"), 1u);
    EXPECT_EQ(played("sfx_devise_buzz"), 1u);
    EXPECT_TRUE(node("button_on").isVisible());
    // The broken pipe's switch goes first, so its failure is over by the time the red pipe has
    // settled and both can be checked after the same frames.
    click("switch_3_mask");
    click("switch_1_mask");
    ASSERT_TRUE(node("pipe_red").isVisible());
    // Dark through the flicker's first moments, then lit at the device's alpha.
    std::vector<float> alphas;
    // Four frames reach past the stop time of 0.3. The last alpha must be exactly alpha_on, and
    // somewhere on the way there must be a dark frame.
    for (int i = 0; i < 4; ++i)
    {
        step();
        alphas.push_back(node("pipe_red").getAlphaBase());
    }
    EXPECT_EQ(alphas.back(), 0.75f);
    EXPECT_NE(std::find(alphas.begin(), alphas.end(), 0.0f), alphas.end());
    EXPECT_EQ(played("sfx_pipe_launch"), 2u) << "red and the power pipe";
    EXPECT_EQ(played("sfx_pipe_fail"), 1u);
    EXPECT_FALSE(device().isSwitchOn(2));
    EXPECT_FALSE(node("pipe_blue").isVisible());
    EXPECT_EQ(seen("ShowReactiveTooltip " + reactives + "pipe_broken"), 1u);
    // Only red's bit is left in the mix: yellow was not switched on, and blue went out with its
    // switch. The table gives FF0000 for it, and the colour reader adds the opaque alpha.
    EXPECT_EQ(device().getLampMix(0), 1u);
    EXPECT_EQ(node("lamp_orange").getColor(), 0xFFFF0000u);

    // The gray world plays back to colour and goes after its time.
    step(4);
    EXPECT_EQ(screenEffect(), 0);
    click("button_on");
    EXPECT_EQ(powerVariable(), false);
    EXPECT_EQ(played("sfx_device_shut"), 1u);
    EXPECT_FALSE(node("pipe_red").isVisible());
    // The gray world is looked for one frame after the click, once an update has seen the power
    // off.
    step();
    EXPECT_EQ(screenEffect(), 100);
}

TEST_F(TeleportPlayTest, TheHintPointsAtThePowerThenAtTheSwitchAWrongLampNeeds)
{
    // With the power off the hint goes to the button, whatever the lamps lack.
    Harness::post(game_, HudEvents::HintRequested());
    step();
    EXPECT_EQ(seen("PlayHintVfx 0 at 800,600"), 1u);
    click("button_off");
    // Emptied so that the counts below belong to the second hint alone; NotifyHintUsed would
    // otherwise include the first.
    MinigameTest::HudProbe::seen().clear();
    Harness::post(game_, HudEvents::HintRequested());
    step();
    // The orange lamp lacks red: switch 1, shown off.
    EXPECT_EQ(seen("PlayHintVfx 0 at 100,700"), 1u);
    EXPECT_EQ(seen("NotifyHintUsed"), 1u);
}

TEST_F(TeleportPlayTest, TheSolvedDeviceWaitsForTheFlickerThenFinishes)
{
    click("button_off");
    click("switch_1_mask");
    const std::string tuned = "ShowReactiveTooltip " + reactives + "tuned";
    EXPECT_EQ(seen(tuned), 0u);
    // The yellow pipe feeds both lamps, so this one switch completes red and yellow for the orange
    // lamp and yellow for the other, and solves the device.
    click("switch_2_mask");
    EXPECT_TRUE(device().isSolved());
    EXPECT_EQ(seen(tuned), 0u) << "the solved line says it, not a second remark";
    EXPECT_NE(active<Teleport::Active>(game_), nullptr) << "still flickering";
    // A click on the flickering device changes nothing and says why.
    click("switch_1_mask");
    EXPECT_TRUE(device().isSwitchOn(0));
    EXPECT_EQ(seen(tuned), 1u);
    ASSERT_TRUE(LocationPlay::stepUntil(
        game_, [&] { return active<Teleport::Solved>(game_) != nullptr; }, 30));
    EXPECT_TRUE(device().isFinished());
    // Fading from the lit alpha toward the solved one at half a unit a second.
    EXPECT_GT(node("pipe_red").getAlphaBase(), 0.75f);
    // From 0.75 to 1 the fade needs half a second, longer than the after_solved_idle_time of 0.3,
    // so the test gives bounds and not the end value.
    EXPECT_LE(node("pipe_red").getAlphaBase(), 1.0f);
}

TEST_F(TeleportPlayTest, ASkipWhileOffSwitchesTheDeviceOnFirst)
{
    // Switch 4 drives no pipe, so no lamp has a wish for it. The skip is posted right after the
    // click, before auto_reset_time could throw the switch back.
    click("switch_4_mask");
    Harness::post(game_, GameEvents::SkipMinigame());
    step();
    EXPECT_EQ(powerVariable(), true);
    EXPECT_EQ(played("sfx_devise_launch"), 1u);
    // The skip has to reach the solution from a dark device: switches 1 and 2 on for the orange
    // lamp, switch 3 off.
    EXPECT_TRUE(device().isSolved());
    EXPECT_TRUE(device().isSwitchOn(3)) << "a switch without a pipe stays as it was";
    ASSERT_TRUE(LocationPlay::stepUntil(
        game_, [&] { return active<Teleport::Solved>(game_) != nullptr; }, 30));
    // Finishing leaves the power variable on.
    EXPECT_EQ(powerVariable(), true);
}
}
