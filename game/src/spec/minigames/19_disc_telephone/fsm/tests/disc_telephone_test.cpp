// The disc telephone played in a fixture section with the laboratory's
// telephone: ten holes round the disc's centre (512, 420) at a radius of
// 135, hole k (from 0) at -27k degrees with its stop 60 + 27k degrees on;
// hole 0 has no letters, 1 "abc", 2 "def" ... 8 "vw", 9 "xyz"; the word is "velto".
#include "game/src/spec/minigames/19_disc_telephone/fsm/fsm_pz19.h"
#include "game/src/spec/minigames/19_disc_telephone/fsm/fsm_pz19_disc_rotation.h"
#include "game/src/spec/minigames/19_disc_telephone/fsm/fsm_pz19_disc_rotation_back.h"
#include "game/src/spec/minigames/19_disc_telephone/fsm/fsm_pz19_wrong_combination.h"
#include "game/src/spec/minigames/19_disc_telephone/gamecore/gamecore_pz19.h"

#include "game/src/fsm/game_events.h"
#include "game/src/fsm/gameplay.h"
#include "game/src/helpers/scene_helpers.h"
#include "game/src/fsm/location/puzzles/tests/attic_safe.h"
#include "game/src/fsm/location/puzzles/tests/fixture_play.h"
#include "game/src/fsm/location/tests/location_play.h"
#include "game/src/spec/minigames/tests/sample_config_text.h"
#include "game/src/spec/minigames/tests/sample_scene_text.h"
#include "game/src/gamecore/section.h"

#include "engine/internals/engine/scene2d.h"
#include "engine/internals/engine/scene_object2d.h"
#include "engine/internals/engine/scene_text.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace DiscTelephoneTests
{
using namespace FsmStates::LocationStates::Puzzles::DiscTelephone;
using Gamecore::Puzzles::DiscTelephone::Model;
using LocationPlay::active;
using MinigameTest::HudProbe;
using MinigameTest::Point;
using Strings = std::vector<std::string>;

const std::string soundFolder = "/sound/sfx/minigames/pz19_disc_telephone/";
const std::string signalSound = soundFolder + "sfx_phone_signal_loop";
const std::string letterSound = soundFolder + "sfx_phone_letter_appears";
const std::string wrongCallSound = soundFolder + "sfx_phone_wrong_call";
const std::string shortDialText = "ShowReactiveTooltip game/minigames/disc_telephone/reactives/short_dial";
const std::string winSound = soundFolder + "sfx_phone_win";
const std::string rollingUpSound = soundFolder + "sfx_phone_disc_rolling_up";

const MinigameTest::FixtureMinigameData& telephoneData(const std::string& scene = {})
{
    static const std::string config = MinigameSample::sampleText("/minigames/pz19_disc_telephone/config.xml");
    static const std::string sampleScene = MinigameSample::sampleText("/minigames/pz19_disc_telephone/telephone.scn");
    // The letter's tone lasts long enough to be heard on a busy machine.
    static const std::map<std::string, std::string> files{
        {letterSound.substr(1) + ".ogg", MinigameTest::secondsLongSound()}};
    static const MinigameTest::FixtureMinigameData sample(
        MinigameTest::FixtureMinigame{registryId, config, sampleScene, files});
    static const MinigameTest::FixtureMinigameData noSecondMask(MinigameTest::FixtureMinigame{
        registryId, config, MinigameSample::withoutObject2d(sampleScene, "hole_mask_02"), files});
    return scene.empty() ? sample : noSecondMask;
}

constexpr float pi = 3.14159265f;

// The point at that angle (degrees) on the holes' circle.
Point onCircle(float degrees, float radius = 135.0f)
{
    const float a = degrees * pi / 180.0f;
    return Point{int(std::lround(512 + radius * std::cos(a))), int(std::lround(420 + radius * std::sin(a)))};
}

Point hole(int k)
{
    return onCircle(-27.0f * float(k));
}

float stopOf(int k)
{
    return 60.0f + 27.0f * float(k);
}

const Point hook{830, 230};
const Point desk{100, 700};

class DiscTelephoneTest : public MinigameTest::FixturePlay<Puzzle, Model>
{
protected:
    void start(const std::function<void(Model&)>& setUp = {},
               const MinigameTest::FixtureMinigameData& data = telephoneData())
    {
        FixturePlay::start(data, setUp);
    }

    // A move with the left button held.
    void dragTo(Point at)
    {
        game_->pushMouseMove(at.x, at.y, SDL_BUTTON_LMASK);
        frames();
    }

    // Presses on hole k, turns it on by that many degrees in steps of ten
    // and lets go.
    void turn(int k, float degrees)
    {
        press(hole(k));
        ASSERT_NE(active<DiscRotation>(*game_), nullptr) << "hole " << k;
        const float from = -27.0f * float(k);
        for (float turned = 10.0f; turned < degrees; turned += 10.0f)
            dragTo(onCircle(from + turned));
        dragTo(onCircle(from + degrees));
        release(onCircle(from + degrees));
    }

    // Dials hole k, to its stop, and waits for the disc to be back.
    void dial(int k)
    {
        turn(k, stopOf(k));
        waitForActive();
    }

    void dial(const std::vector<int>& holes)
    {
        for (int k : holes)
            dial(k);
    }

    void waitForActive()
    {
        ASSERT_TRUE(LocationPlay::stepUntil(
            *game_, [&] { return active<Active>(*game_) != nullptr; }, 600));
    }

    // The slip shows the word, in capitals, up to the first position not yet dialled.
    std::string shownText() const
    {
        std::string shown;
        for (wchar_t c : puzzleText()->getText())
            shown += char(c);
        return shown;
    }
    const SceneText* puzzleText() const
    {
        return Helpers::getSceneNodeSoftChecked<SceneText>(CrcString("text_obj"),
                                                           puzzle().getSection()->getScene()->getWorld());
    }
    const SceneObject2d& object(const char* name) const
    {
        return *Helpers::getSceneNodeSoftChecked<SceneObject2d>(CrcString(name),
                                                                puzzle().getSection()->getScene()->getWorld());
    }

    std::optional<CrcString> cursorAt(Point at)
    {
        std::optional<CrcString> cursor;
        game_->root().getFsm().processEvent(LocationEvents::UpdateCursor(at.x, at.y, &cursor));
        return cursor;
    }
    std::size_t playing(const std::string& sound) const { return MinigameTest::timesPlaying(*game_, sound); }
    bool mayLeave() const { return active<FsmStates::Gameplay>(*game_)->queryExitCurrentSection(); }
};

TEST_F(DiscTelephoneTest, EnteringPlaysTheDialToneWithTheHookUp)
{
    start();
    EXPECT_NE(active<Active>(*game_), nullptr);
    EXPECT_EQ(playing(signalSound), 1u);
    EXPECT_TRUE(object("holder_up").isVisible());
    EXPECT_FALSE(object("holder_down").isVisible());
    EXPECT_EQ(shownText(), "");
    EXPECT_EQ(cursorAt(hole(3)), CrcString("interact"));
    EXPECT_EQ(cursorAt(hook), CrcString("interact"));
    EXPECT_EQ(cursorAt(desk), CrcString("idle"));
    EXPECT_TRUE(mayLeave());
}

// Dialling a hole again steps through its letters in place; another hole
// moves on; the hole without letters only moves on.
TEST_F(DiscTelephoneTest, DiallingWritesTheHolesLetters)
{
    start();
    dial(8);
    EXPECT_EQ(shownText(), "V");
    EXPECT_EQ(playing(letterSound), 1u);
    EXPECT_EQ(HudProbe::timesSeen(shortDialText), 0u) << "a full turn needs no word";
    dial(1);
    EXPECT_EQ(shownText(), "VA");
    dial(std::vector<int>{1, 1, 1});
    EXPECT_EQ(shownText(), "VA") << "a, b, c and round to a again";
    dial(0);
    EXPECT_EQ(shownText(), "VA");
    EXPECT_EQ(model().getCursor(), 2u);
    dial(1);
    EXPECT_EQ(shownText(), "VAA");
}

// A release short of the stop writes nothing; the disc still runs back.
TEST_F(DiscTelephoneTest, AShortReleaseDialsNothing)
{
    start();
    turn(4, stopOf(4) - 20.0f);
    ASSERT_NE(active<DiscRotationBack>(*game_), nullptr);
    EXPECT_FALSE(active<DiscRotationBack>(*game_)->counts());
    waitForActive();
    EXPECT_EQ(shownText(), "");
    EXPECT_EQ(model().getCurrentSlot(), std::nullopt);
    EXPECT_EQ(playing(letterSound), 0u);
    EXPECT_EQ(object("disc").getRotation().z, 0.0f);
    EXPECT_EQ(HudProbe::timesSeen(shortDialText), 1u) << "the player is told why";
}

// The disc turns one way only, from rest up to the hole's stop.
TEST_F(DiscTelephoneTest, TheDiscTurnsFromRestToTheStop)
{
    start();
    press(hole(2));
    dragTo(onCircle(-54.0f - 30.0f));
    ASSERT_NE(active<DiscRotation>(*game_), nullptr);
    EXPECT_EQ(active<DiscRotation>(*game_)->getAngle(), 0.0f) << "against the dial";
    for (float a = -54.0f; a <= 150.0f; a += 10.0f)
        dragTo(onCircle(a));
    EXPECT_NEAR(active<DiscRotation>(*game_)->getAngle(), stopOf(2) * pi / 180.0f, 1e-4f) << "held at the stop";
    EXPECT_EQ(cursorAt(desk), CrcString("holding"));
    EXPECT_FALSE(mayLeave()) << "the disc is held";
    EXPECT_NE(playing(rollingUpSound), 0u);
    release(onCircle(150.0f));
    frames(40);
    EXPECT_EQ(playing(rollingUpSound), 0u) << "faded out";
}

// The hook: pressed down on the press, the word cleared on the release.
TEST_F(DiscTelephoneTest, HangingUpClearsTheWordOnTheRelease)
{
    start();
    dial(std::vector<int>{8, 2, 2});
    press(hook);
    EXPECT_TRUE(object("holder_down").isVisible());
    EXPECT_FALSE(object("holder_up").isVisible());
    EXPECT_EQ(shownText(), "VE");
    release(desk);
    EXPECT_FALSE(object("holder_down").isVisible());
    EXPECT_TRUE(object("holder_up").isVisible());
    EXPECT_EQ(shownText(), "");
    EXPECT_EQ(model().getCurrentSlot(), std::nullopt);

    // A press on neither a hole nor the hook changes nothing.
    click(desk);
    EXPECT_NE(active<Active>(*game_), nullptr);
}

// A wrong word on the last position: the wrong call clears it until its sound ends.
TEST_F(DiscTelephoneTest, AWrongWordRingsWrongAndIsCleared)
{
    start();
    dial(std::vector<int>{8, 2, 2, 4, 4, 4, 9});
    EXPECT_EQ(shownText(), "VELX");
    turn(6, stopOf(6));
    ASSERT_TRUE(LocationPlay::stepUntil(*game_, [&] { return active<WrongCombination>(*game_) != nullptr; }));
    EXPECT_EQ(playing(wrongCallSound), 1u);
    frames();
    EXPECT_EQ(shownText(), "");
    // The sound plays out on the sound player's own clock.
    ASSERT_TRUE(LocationPlay::stepUntil(
        *game_,
        [&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            return active<Active>(*game_) != nullptr;
        },
        600));
    EXPECT_EQ(playing(wrongCallSound), 0u);
    EXPECT_EQ(model().getDialledText(), "");
}

TEST_F(DiscTelephoneTest, TheRightWordSolvesIt)
{
    start();
    dial(std::vector<int>{8, 2, 2, 4, 4, 4});
    EXPECT_EQ(shownText(), "VEL");
    dial(std::vector<int>{7, 7});
    EXPECT_EQ(shownText(), "VELT");
    dial(5);
    EXPECT_EQ(shownText(), "VELTM") << "the right hole, not yet its letter";
    dial(5);
    turn(5, stopOf(5));
    ASSERT_TRUE(LocationPlay::stepUntil(*game_, [&] { return active<SolvedIdle>(*game_) != nullptr; }));
    EXPECT_EQ(playing(winSound), 1u);
    ASSERT_TRUE(LocationPlay::stepUntil(*game_, [&] { return active<Solved>(*game_) != nullptr; }));
    EXPECT_TRUE(model().isFinished());
}

TEST_F(DiscTelephoneTest, AHintPointsAtTheNextHoleOrTheHook)
{
    start();
    Harness::post(*game_, HudEvents::HintRequested());
    frames();
    const Point v = hole(8);
    EXPECT_EQ(HudProbe::hintsSeen(),
              (Strings{"PlayHintVfx 0 at " + std::to_string(v.x) + "," + std::to_string(v.y), "NotifyHintUsed"}));
    dial(1);
    HudProbe::seen().clear();
    Harness::post(*game_, HudEvents::HintRequested());
    frames();
    EXPECT_EQ(HudProbe::hintsSeen(), (Strings{"PlayHintVfx 0 at 770,200", "NotifyHintUsed"})) << "hang up";

    // Solved: the common answer, in the solved states too.
    Harness::post(*game_, GameEvents::SkipMinigame());
    ASSERT_TRUE(LocationPlay::stepUntil(*game_, [&] { return active<SolvedIdle>(*game_) != nullptr; }));
    HudProbe::seen().clear();
    Harness::post(*game_, HudEvents::HintRequested());
    frames();
    EXPECT_EQ(HudProbe::hintsSeen(), Strings{"NotifyHintUnavailable"});
    EXPECT_TRUE(model().isSolved());
}

// A skip with no hole dialled leaves text without a slot: no hint there either.
TEST_F(DiscTelephoneTest, ASkippedRecordWithoutASlotGivesNoHint)
{
    start([](Model& m) { m.setDialledChar('v', 0); });
    Harness::post(*game_, HudEvents::HintRequested());
    frames();
    EXPECT_EQ(HudProbe::hintsSeen(), Strings{"NotifyHintUnavailable"});
}

// A missing mask leaves its slot without one: the later holes keep their own.
TEST_F(DiscTelephoneTest, AMissingMaskLeavesTheOtherHolesInPlace)
{
    start({}, telephoneData("without the second mask"));
    EXPECT_EQ(puzzle().findSlotAt(hole(1).x, hole(1).y), std::nullopt);
    EXPECT_EQ(puzzle().findSlotAt(hole(2).x, hole(2).y), 2u);
    dial(2);
    EXPECT_EQ(shownText(), "D");
}
}
