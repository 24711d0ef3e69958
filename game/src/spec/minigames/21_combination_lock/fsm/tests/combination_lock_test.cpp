// The combination lock played in a fixture section: drums rolled by vertical
// drags with their followers, settling on digits, the clue and the hint.
#include "game/src/spec/minigames/21_combination_lock/fsm/fsm_pz21.h"
#include "game/src/spec/minigames/21_combination_lock/fsm/fsm_pz21_rotate.h"
#include "game/src/spec/minigames/21_combination_lock/gamecore/gamecore_pz21.h"

#include "game/src/fsm/game_events.h"
#include "game/src/fsm/location/puzzles/tests/attic_safe.h"
#include "game/src/fsm/location/puzzles/tests/fixture_play.h"
#include "game/src/fsm/location/tests/location_play.h"
#include "game/src/helpers/scene_helpers.h"

#include "engine/internals/engine/scene2d.h"
#include "engine/internals/engine/scene_object2d.h"
#include "game/src/gamecore/model.h"
#include "game/src/gamecore/section.h"
#include "game/src/gamecore/variable_val.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace CombinationLockTests
{
using namespace FsmStates::LocationStates::Puzzles::CombinationLock;
using Gamecore::Puzzles::CombinationLock::Model;
using LocationPlay::active;
using MinigameTest::HudProbe;
using MinigameTest::Point;
using Digits = std::vector<std::uint32_t>;
using Strings = std::vector<std::string>;

// Drums count from 0 but the sound files from 1, so drum 1 clicks with the file ending in 2.
const char* const disc1Click = "/sound/sfx/minigames/pz21_combination_lock/sfx_lock_disc_2";
const char* const openSound = "/sound/sfx/minigames/pz21_combination_lock/sfx_lock_open";
const std::string carriedOffText = "ShowReactiveTooltip game/minigames/combination_lock/reactives/drum_carried_off";

// Drum 3 rolls drum 1 back twice as far; drum 1 must end on 0.
const std::string lockConfig =
    "<config><scripts><on_enter src=''/><on_exit src=''/><on_finish src=''/><on_help src=''/></scripts>"
    "<skip allow_after_seconds='1'/><after_solved_idle_time value='0.5'/><extra_resource_dependencies>"
    "<dir src='/sound/sfx/minigames/pz21_combination_lock'/></extra_resource_dependencies><rotations>"
    "<rotate disc='0' start='1' final='3'/><rotate disc='1' start='0' final='0'/>"
    "<rotate disc='2' start='8' final='2'/><rotate disc='3' start='5' final='6'/></rotations>"
    "<dependences><disc id='3'><dependence id='1' multiplier='-2'/></disc></dependences></config>";

// Builds the nodes the lock works on. The lamp starts invisible, so seeing it later proves that
// the opening lit it.
std::string lockScene()
{
    std::string text = "<scene><object2d name='clue'><texture src='/minigames/pz18_simple_safe/resources/lamp.png'/>"
                       "<position x='100' y='100' z='10'/><interactive value='0'/></object2d>"
                       "<object2d name='lamp'><texture src='/minigames/pz18_simple_safe/resources/lamp.png'/>"
                       "<position x='500' y='200' z='10'/><interactive value='0'/><visible value='0'/></object2d>";
    // The drums stand 100 apart at y 384 with centred pivots; drum() repeats these numbers to
    // press them, so the two must change together.
    for (int disc = 0; disc < 4; ++disc)
        text += "<object2d name='disc" + std::to_string(disc) +
                "'><texture src='/minigames/pz18_simple_safe/resources/handle.png'/><size width='80' height='120'/>"
                "<pivot auto_center='1'/><position x='" +
                std::to_string(300 + 100 * disc) + "' y='384' z='10'/></object2d>";
    return text + "</scene>";
}

// One turn of the drum in a second; it only fades, so that the drums stay where they are pressed.
const std::string rollAnimation =
    "<animation_set looped='0'><animation applier='alpha' priority='0' weight='1' start='0' looped='0' "
    "type='keys'><keys type='float'><float><key time='0'>0.5</key><key time='1'>1</key></float></keys>"
    "</animation></animation_set>";

const MinigameTest::FixtureMinigameData& lockData()
{
    // The sounds are keyed without their leading slash and with .ogg added. They last for seconds,
    // so clicks from earlier frames of a roll are still playing when a test counts them.
    static const MinigameTest::FixtureMinigameData data(
        {"combination_lock",
         lockConfig,
         lockScene(),
         {{"minigames/pz21_combination_lock/resources/roll.animset", rollAnimation},
          {std::string(disc1Click).substr(1) + ".ogg", MinigameTest::secondsLongSound()},
          {std::string(openSound).substr(1) + ".ogg", MinigameTest::secondsLongSound()}}});
    return data;
}

class CombinationLockTest : public MinigameTest::FixturePlay<Puzzle, Model>
{
protected:
    // Sets the variable that Model::hasClue reads, so each test chooses whether the lock shows its
    // clue.
    void start(bool clue)
    {
        FixturePlay::start(lockData(), [clue](Model& model) {
            model.getOwner().setVariable(Model::clueVariable, Gamecore::VariableVal(clue));
        });
    }

    static Point drum(int disc) { return {300 + 100 * disc, 384}; }

    // Pressed and moved down (up: negative) by the units, five a frame, then let go.
    void roll(int disc, int units, bool letGo = true)
    {
        Point at = drum(disc);
        press(at);
        ASSERT_NE(active<Rotate>(*game_), nullptr);
        // Also ends when Rotate is left, as when the lock opens in the middle of a drag; the units
        // that remain are then not moved.
        for (int moved = 0; moved != units && active<Rotate>(*game_);)
        {
            // The clamp shortens the last step so that moved lands exactly on units, which the
            // loop's != needs: 12 units go as 5, 5 and 2.
            const int step = std::clamp(units - moved, -5, 5);
            moved += step;
            at.y += step;
            dragTo(at);
        }
        if (letGo)
            release(at);
    }

    // A move with the left button held.
    void dragTo(Point at)
    {
        game_->pushMouseMove(at.x, at.y, SDL_BUTTON_LMASK);
        frames();
    }

    // Asks the running states directly for the cursor. They fill the optional through the pointer
    // in the event; if none does, it stays empty and reads as "none".
    std::string cursorAt(Point at) const
    {
        std::optional<CrcString> cursor;
        game_->root().getFsm().processEvent(LocationEvents::UpdateCursor(at.x, at.y, &cursor));
        return cursor ? cursor->text : "none";
    }

    Digits digits() const
    {
        Digits all;
        for (std::uint32_t disc = 0; disc < 4; ++disc)
            all.push_back(model().getDigit(disc));
        return all;
    }

    SceneObject2d& node(const char* name) const
    {
        return *Helpers::getSceneNodeSoftChecked<SceneObject2d>(CrcString(name),
                                                                puzzle().getSection()->getScene()->getWorld());
    }
};

TEST_F(CombinationLockTest, DrumsRollByDragsAndTheLockOpensOnAZeroReachedFromNine)
{
    start(true);
    EXPECT_EQ(digits(), (Digits{1, 0, 8, 5}));
    EXPECT_EQ(cursorAt(drum(0)), "interact");
    EXPECT_EQ(cursorAt({100, 100}), "idle") << "the clue stays put";
    roll(0, 40);
    // 40 units at 20 a digit are two digits, so drum 0 goes from 1 to its final 3.
    EXPECT_EQ(digits(), (Digits{3, 0, 8, 5}));
    // 8 to 12 across the drum's end: the number stays within one turn.
    roll(2, 80);
    EXPECT_EQ(digits(), (Digits{3, 0, 2, 5}));
    EXPECT_FLOAT_EQ(puzzle().getDiscNumber(2), 2.0f);
    // Drum 3 rolls drum 1 back from 0 to 8, which clicks only for drum 3.
    roll(3, 20);
    EXPECT_EQ(digits(), (Digits{3, 8, 2, 6}));
    EXPECT_EQ(MinigameTest::timesPlaying(*game_, disc1Click), 0u);
    frames();
    // Drum 3 rolls in four steps of 0.25, so drum 1 goes back by 0.5 each time. At 9.5 it still
    // shows 0, at 9 it leaves that digit, and at 8.5 and 8 it is already off it: one tooltip in
    // all.
    EXPECT_EQ(HudProbe::timesSeen(carriedOffText), 1u) << "drum 1 rolled off its digit";
    EXPECT_FALSE(model().isSolved());
    EXPECT_FALSE(node("lamp").isVisible());
    EXPECT_EQ(MinigameTest::timesPlaying(*game_, openSound), 0u);
    // Drum 1 from 8 up to the 0 after 9: open from 9.5 on, where it shows 0.
    roll(1, 40, false);
    // Only 30 of the 40 units are moved. Six steps of 0.25 take the drum from 8 to 9.5, where
    // Rotate is left and the loop in roll ends.
    EXPECT_FLOAT_EQ(puzzle().getDiscNumber(1), 9.5f);
    EXPECT_TRUE(model().isSolved());
    EXPECT_EQ(digits(), (Digits{3, 0, 2, 6}));
    // The clicks come at 8.5, which rounds to 9, and at 9.5, which rounds to 10 and shows 0.
    EXPECT_EQ(MinigameTest::timesPlaying(*game_, disc1Click), 2u) << "8 to 9, 9 to 0";
    EXPECT_NE(active<SolvedIdle>(*game_), nullptr);
    // The open lock shows it: its lamp lights and its bolt sounds.
    frames();
    EXPECT_TRUE(node("lamp").isVisible());
    EXPECT_EQ(MinigameTest::timesPlaying(*game_, openSound), 1u);
    // The drag ended without letting go, so the button comes up only now, with the lock already
    // open. The six frames after it outlast the idle time of 0.5 from the configuration.
    release(drum(1));
    frames(6);
    EXPECT_NE(active<Solved>(*game_), nullptr);
    EXPECT_TRUE(model().isFinished());
    EXPECT_TRUE(node("lamp").isVisible());
    EXPECT_EQ(Harness::errors(*game_), "");
}

TEST_F(CombinationLockTest, AReleasedDrumSettlesOnTheNearestDigitAtOneDigitASecond)
{
    start(true);
    // Half a digit down already shows the next digit.
    roll(0, 10, false);
    // 1 + 10 / 20 = 1.5, and digitOf adds a half before rounding down, which gives 2.
    EXPECT_EQ(model().getDigit(0), 2u);
    EXPECT_FLOAT_EQ(puzzle().getDiscNumber(0), 1.5f);
    // Held, it stays between digits.
    frames(3);
    EXPECT_FLOAT_EQ(puzzle().getDiscNumber(0), 1.5f);
    release(drum(0));
    frames(5);
    // The fraction is exactly 0.5, which settle takes upwards, so the drum goes on to 2 and not
    // back to 1. The frame times add up with rounding, hence the tolerance.
    EXPECT_NEAR(puzzle().getDiscNumber(0), 2.0f, 1e-5f);
    // Up by a quarter: back to 2 at the same speed, the digit kept.
    roll(0, -5);
    // 2 - 5 / 20 = 1.75 still rounds to 2, so only the drum's position has to recover, not its
    // digit.
    EXPECT_EQ(model().getDigit(0), 2u);
    frames(3);
    EXPECT_NEAR(puzzle().getDiscNumber(0), 2.0f, 1e-5f);
}

TEST_F(CombinationLockTest, WithoutTheClueTheClueIsHiddenAndThePanelOffersItsSkipAndHelp)
{
    start(false);
    frames(3);
    EXPECT_FALSE(node("clue").isVisible());
    // Three posts after three frames: the panel is asked for on every frame, and the second half
    // expects the same count with the clue found.
    EXPECT_EQ(HudProbe::timesSeen("ShowPuzzle"), 3u);
    EXPECT_GT(model().getSkipProgress(), 0.0f);

    // The first game is destroyed before start sets up another, so that the two do not exist side
    // by side.
    game_.reset();
    start(true);
    frames(3);
    EXPECT_TRUE(node("clue").isVisible());
    EXPECT_EQ(HudProbe::timesSeen("ShowPuzzle"), 3u);
    Harness::post(*game_, GameEvents::SkipMinigame());
    frames();
    // These are the final digits from the configuration, written by Model::skip without any drum
    // being dragged.
    EXPECT_EQ(digits(), (Digits{3, 0, 2, 6}));
    EXPECT_FLOAT_EQ(puzzle().getDiscNumber(2), 2.0f) << "the drums show the skip at once";
    EXPECT_TRUE(node("lamp").isVisible());
    frames(6);
    EXPECT_NE(active<Solved>(*game_), nullptr);
}

// The hint follows Model::findHintDisc, which counts followers and not how far a drum is from its
// digit.
TEST_F(CombinationLockTest, TheHintPointsAtTheWrongDrumThatRollsTheMostAndNotWhileOneIsHeld)
{
    start(true);
    Harness::post(*game_, HudEvents::HintRequested());
    frames();
    // Drums 0, 2 and 3 start off their final digits. Only drum 3 has a follower, so it wins over
    // the lower ones, and its node stands at 300 + 3 * 100 = 600.
    EXPECT_EQ(HudProbe::hintsSeen(), (Strings{"PlayHintVfx 0 at 600,384", "NotifyHintUsed"}));

    // Forgets the first request's posts, so that the next comparison sees the second request
    // alone.
    HudProbe::seen().clear();
    roll(0, 5, false);
    Harness::post(*game_, HudEvents::HintRequested());
    frames();
    // Five units bring drum 0 to 1.25 with the button still down, so Rotate is active and the
    // request is turned down although wrong drums remain.
    EXPECT_EQ(HudProbe::hintsSeen(), Strings{"NotifyHintUnavailable"});
    EXPECT_TRUE(game_->log().contains("noentry"));
}
}
