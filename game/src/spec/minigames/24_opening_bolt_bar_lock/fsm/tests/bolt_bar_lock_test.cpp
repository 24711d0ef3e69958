// The bolt-bar lock played in a fixture section of the running game: the
// lock-pick taken by its grab area, moved sideways and up by the cursor, the
// sequence rule with its sounds, the hint, the skip and the opened lock's
// timeline.
#include "game/src/spec/minigames/24_opening_bolt_bar_lock/fsm/fsm_pz24.h"
#include "game/src/spec/minigames/24_opening_bolt_bar_lock/fsm/fsm_pz24_active.h"
#include "game/src/spec/minigames/24_opening_bolt_bar_lock/fsm/fsm_pz24_solved_idle.h"
#include "game/src/spec/minigames/24_opening_bolt_bar_lock/gamecore/gamecore_pz24.h"

#include "game/src/fsm/game_events.h"
#include "game/src/fsm/location/puzzles/tests/attic_safe.h"
#include "game/src/fsm/location/puzzles/tests/fixture_play.h"
#include "game/src/fsm/location/tests/location_play.h"

#include "engine/internals/engine/scene2d.h"
#include "engine/internals/engine/scene_object2d.h"
#include "game/src/fsm/gameplay.h"
#include "game/src/gamecore/section.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

namespace BoltBarLockTests
{
using namespace FsmStates::LocationStates::Puzzles::OpeningBoltBarLock;
using Gamecore::Puzzles::OpeningBoltBarLock::Model;
using LocationPlay::active;
using MinigameTest::HudProbe;
using MinigameTest::Point;
using Ints = std::vector<std::int32_t>;
using Strings = std::vector<std::string>;

const std::string oldFolder = "/sound/sfx/minigames/pz05_opening_veltos_office/";
const std::string newFolder = "/sound/sfx/minigames/pz24_opening_bolt_bar_lock/";
const std::string springIn = oldFolder + "sfx_spring_in";
const std::string springOut = oldFolder + "sfx_spring_out";
const std::string partRight = oldFolder + "sfx_lockpart_right";
const std::string lockFail = oldFolder + "sfx_lock_fail";
// The complete text looked up in the HUD probe, event name and text key together.
const std::string outOfTurnText = "ShowReactiveTooltip game/minigames/opening_bolt_bar_lock/reactives/part_out_of_turn";
const std::string lockWin = oldFolder + "sfx_lock_win";
const std::string lockerMove = newFolder + "sfx_locker_move";
const char* const pictures = "/minigames/pz05_opening_veltos_office/resources/";

// Springs 20 by 80 at y 100, 100 apart from x 300; lock parts 40 by 50 at
// y 180; the lock-pick 30 by 200 with its 50 by 100 grab area 10 left and 40
// below it. So the lock-pick stands at (295 + 100 i, 215) and is taken at
// (310 + 100 i, 305). The order is 2, 3, 1 (slots 1, 2, 0).
std::string lockConfig(const std::string& idleTime, const std::string& sequence)
{
    // Fixes the distances the tests count with: a push starts past 20 and is full at 60, and a
    // sideways step needs more than 30. The lock-pick begins at slot 0.
    std::ostringstream out;
    out << "<config><scripts><on_enter src=''/><on_exit src=''/><on_finish src=''/><on_help src=''/></scripts>"
           "<skip allow_after_seconds='10'/><after_solved_idle_time value='"
        << idleTime
        << "'/><extra_resource_dependencies><dir src='/sound/sfx/minigames/pz05_opening_veltos_office'/>"
           "<dir src='/sound/sfx/minigames/pz24_opening_bolt_bar_lock'/>"
           // Loaded with the section: the puzzle places its pictures by their sizes.
           "<dir src='/minigames/pz05_opening_veltos_office/resources'/></extra_resource_dependencies><slots>";
    // A part is 20 wider than its spring and starts 10 further left, so both share a centre line:
    // for i = 1 the spring at 400 and the part at 390 are both centred on 410.
    for (int i = 0; i < 3; ++i)
        out << "<slot><lock_texture src='" << pictures << "lock.png'/><spring_texture src='" << pictures
            << "spring.png'/><spring_position x='" << 300 + 100 * i << "' y='100' z='9'/><lock_position x='"
            << 290 + 100 * i << "' y='180' z='8'/><lamp name='lamp_0" << i + 1 << "'/></slot>";
    // The lock-pick's x and y here are not where it ends up: the puzzle places it at its slot, and
    // only the depth of 5 remains.
    out << "</slots><lockpick><texture src='" << pictures << "lockpick.png'/><position x='1' y='2' z='5'/>"
        << "<drag_mask src='" << pictures << "lockpick_mask.png' shift_x='-10' shift_y='40'/>"
        << "<y_max_shift value='60'/><safe_vert_move_distance value='20'/><default_slot_index value='0'/>"
           "<move_to_slot_distance value='30'/></lockpick><solve_sequence>"
        << sequence << "</solve_sequence><move_to_slot_time value='1'/></config>";
    return out.str();
}

// A picture in the scene file itself, as opposed to those the puzzle creates. The enabled element
// is written only to switch a node off.
std::string object(const std::string& name, int x, int y, bool enabled)
{
    return "<object2d name='" + name + "'><texture src='" + pictures + "plunger.png'/><position x='" +
           std::to_string(x) + "' y='" + std::to_string(y) + "' z='7'/>" + (enabled ? "" : "<enabled value='0'/>") +
           "</object2d>";
}

// Lamps start lit and lightnings dark, the opposite of what the puzzle must make of them, so a
// test can tell that the puzzle switched them.
std::string lockScene(bool withTube)
{
    std::string scene = "<scene>";
    for (int i = 0; i < 3; ++i)
        scene += object("lamp_0" + std::to_string(i + 1), 300 + 100 * i, 40, true);
    for (const char* name : {"lightning_1_perm", "lightning_2_tmp", "lightning_3_perm", "lightning_4_tmp"})
        scene += object(name, 600, 500, false);
    if (withTube)
        scene += object("lock_tube", 200, 300, true);
    return scene + "</scene>";
}

// The config counts slots from 1 and the model from 0, so this is the order 1, 2, 0 in the model's
// numbers.
const std::string threeSteps = "<slot_index value='2'/><slot_index value='3'/><slot_index value='1'/>";

// Gives each sound the puzzle plays a file of its own; the files are keyed without the leading
// slash of the sound's path.
MinigameTest::FixtureMinigame lockFixture(bool withTube, const std::string& idleTime = "5",
                                          const std::string& sequence = threeSteps)
{
    MinigameTest::FixtureMinigame fixture{
        "opening_bolt_bar_lock", lockConfig(idleTime, sequence), lockScene(withTube), {}};
    // Long enough to be counted while they play.
    for (const std::string& sound :
         {springIn, springOut, partRight, lockFail, lockWin, lockerMove, newFolder + "sfx_lightning"})
        fixture.files[sound.substr(1) + ".ogg"] = MinigameTest::secondsLongSound();
    return fixture;
}

// Built on first use and shared by the tests that do not need a config or scene of their own.
const MinigameTest::FixtureMinigameData& lockData()
{
    static const MinigameTest::FixtureMinigameData data(lockFixture(true));
    return data;
}

// The middle of the grab area: at slot 0 it begins at (285, 255) and measures 50 by 100, which
// gives (310, 305).
Point grabAt(int slot)
{
    return {310 + 100 * slot, 305};
}

// 15 left of the spring's centre line: 310 - 15 = 295 at slot 0.
float pickX(int slot)
{
    return float(295 + 100 * slot);
}

// 15 above the bottom edge of a resting part: 180 + 50 - 15 = 215.
constexpr float pickY = 215.0f;

// Plays the lock through cursor events. cursor_ remembers where the last move or take left the
// cursor, so that moves can be given as deltas. The helpers build on each other: start(), then
// takeLockpick(), and only then pushUp() or goToSlot().
class BoltBarLockTest : public MinigameTest::FixturePlay<Puzzle, Model>
{
protected:
    // setUp changes the model before the puzzle is entered, which is how a test begins with a lock
    // already half played.
    void start(const std::function<void(Model&)>& setUp = {},
               const MinigameTest::FixtureMinigameData& data = lockData())
    {
        FixturePlay::start(data, setUp);
        // A fatal failure in the base start only returns from that function, so it has to be asked
        // about here to stop this one as well.
        ASSERT_FALSE(HasFatalFailure());
        frames();
        cursor_ = {0, 0};
    }

    // k chooses among nodes of the same name. With too few of them the expectation reports the
    // name before at() throws.
    SceneObject2d& node(const char* name, std::size_t k = 0) const
    {
        Gamecore::Section& section = *puzzle().getSection();
        const std::lock_guard lock(section.getViewLock());
        std::vector<SceneNode*> found;
        section.getScene()->getWorld().findAllNodes(CrcString(name), found);
        EXPECT_GT(found.size(), k) << name;
        return *found.at(k)->asObject2d();
    }

    Vector2 pick() const { return puzzle().getLockpickPos(); }

    // A click on the grab area at the lock-pick's slot: it is held then.
    void takeLockpick()
    {
        // The slot comes from the model, so this also works for a saved game that starts
        // elsewhere. The lock-pick must be at rest there, or the click misses the grab area.
        cursor_ = grabAt(model().getCurrentSlot());
        click(cursor_);
        ASSERT_NE(active<MoveHorizontal>(*game_), nullptr);
    }

    // The cursor moved by a delta from where it stands.
    void moveBy(int dx, int dy)
    {
        // The place is stored even when the puzzle refuses the move, just as a real cursor goes on
        // past the last slot.
        cursor_ = {cursor_.x + dx, cursor_.y + dy};
        moveTo(cursor_);
    }

    void waitForRest()
    {
        // Bounded to 100 steps, so a slide that does not end fails the test and does not hang it.
        ASSERT_TRUE(LocationPlay::stepUntil(
            *game_, [&] { return !puzzle().isSliding(); }, 100));
    }

    // Held at the current slot: up by the full push, as the player would.
    void pushUp()
    {
        // 21 is one past the safe distance. That move is used up by the change to MoveVertical and
        // lifts nothing, so a second one is needed: 21 + 39 = 60, the full shift.
        moveBy(0, -21);
        ASSERT_NE(active<MoveVertical>(*game_), nullptr);
        moveBy(0, -39);
    }

    // Back down to the grab point, then sideways to the slot.
    void goToSlot(int slot)
    {
        // At the grab height the shift is 0, which returns the hold to MoveHorizontal. A hold that
        // is sideways already skips this.
        if (active<MoveVertical>(*game_))
            moveBy(0, int(puzzle().getGrabPoint().y) - cursor_.y);
        ASSERT_NE(active<MoveHorizontal>(*game_), nullptr);
        while (model().getCurrentSlot() != slot)
        {
            // 31 is one past the distance, and the grab point follows each step, so the same delta
            // works every time. The slot must be one the lock has, since the loop ends only on
            // reaching it.
            moveBy(slot > model().getCurrentSlot() ? 31 : -31, 0);
            // A push is not started during a slide, so callers can push right after this helper.
            waitForRest();
        }
    }

    // Asks the running gameplay, so the answer comes from whichever state is active at the moment.
    bool exitAllowed() const { return active<FsmStates::Gameplay>(*game_)->queryExitCurrentSection(); }

    // Lamp names count from 1: slot 0 has lamp_01.
    bool lampOn(int slot) const { return node(("lamp_0" + std::to_string(slot + 1)).c_str()).isEnabled(); }

    Point cursor_{0, 0};
};

// Checks the places worked out from picture sizes against the numbers in the fixture, and that the
// parts and springs stand where the config puts them.
TEST_F(BoltBarLockTest, BuildsItsPicturesAtTheSlotsFromTheirSizes)
{
    start();
    ASSERT_EQ(puzzle().slotCount(), 3u);
    for (int i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(i);
        const SlotView& view = puzzle().slotView(std::size_t(i));
        EXPECT_EQ(view.lock->getPosition(), Vector3(float(290 + 100 * i), 180, 8));
        EXPECT_EQ(view.spring->getPosition(), Vector3(float(300 + 100 * i), 100, 9));
        EXPECT_EQ(view.springRestHeight, 80.0f);
        EXPECT_EQ(puzzle().targetX(std::size_t(i)), pickX(i));
        EXPECT_EQ(puzzle().baseY(std::size_t(i)), pickY);
        EXPECT_FALSE(lampOn(i)) << "put out at the start";
    }
    EXPECT_EQ(node("lockpick").getPosition(), Vector3(pickX(0), pickY, 5));
    EXPECT_EQ(node("lockpick_mask").getPosition(), Vector3(pickX(0) - 10, pickY + 40, 5));
    // Fully transparent, yet it is what the cursor is tested against when the lock-pick is taken.
    EXPECT_EQ(node("lockpick_mask").getAlphaBase(), 0.0f);
    EXPECT_EQ(Harness::errors(*game_), "");
}

TEST_F(BoltBarLockTest, AGameWithPartsUpShowsThemBeforeAnyInput)
{
    // Slots 1 and 2 are the first two of the sequence, so this is a state that play can reach.
    start([](Model& saved) {
        saved.addPushedSlot(1);
        saved.addPushedSlot(2);
        saved.setCurrentSlot(2);
    });
    EXPECT_EQ(pick(), Vector2(pickX(2), pickY));
    for (int i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(i);
        const bool up = i != 0;
        // A part that is up stands the full shift of 60 higher, 180 - 60 = 120, and its spring is
        // pressed from 80 to 20.
        EXPECT_EQ(puzzle().slotView(std::size_t(i)).lock->getPosition().y, up ? 120.0f : 180.0f);
        EXPECT_EQ(puzzle().slotView(std::size_t(i)).spring->getHeight(), up ? 20.0f : 80.0f);
        EXPECT_EQ(lampOn(i), up);
    }
}

// Init, registered after Active as the other default child, is entered first
// and routes a finished lock straight to its rest, shown from the model.
TEST_F(BoltBarLockTest, AFinishedLockIsEnteredAtRestWithItsPartsUp)
{
    // Finished and not merely solved, so the pause with its flashes is already behind this game.
    start([](Model& saved) {
        saved.skip();
        saved.setCurrentSlot(1);
        saved.finish();
    });
    EXPECT_NE(active<Solved>(*game_), nullptr);
    EXPECT_EQ(pick(), Vector2(pickX(1), pickY));
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(lampOn(i)) << i;
    // SolvedIdle brings the win sound, so its absence shows that the state was passed over.
    EXPECT_EQ(MinigameTest::timesPlaying(*game_, lockWin), 0u);
}

// The lock-pick goes one slot at most per move past the distance, and the
// grab point follows only a move that happened.
TEST_F(BoltBarLockTest, SidewaysMovesGoOneSlotPerEventPastTheDistance)
{
    start();
    takeLockpick();
    // The rows are one continuous hold, each starting where the last left the cursor. From 310 the
    // cursor goes to 340, 30 away and too near, then to 371, 61 away and good for one slot. Past
    // the last slot the grab point stays at 621 while the cursor reaches 662, so the row with -72
    // ends at 590, 31 to the left, and steps back.
    const struct
    {
        const char* name;
        int dx;
        int slot;
        bool grabFollows;
    } moves[] = {
        {"by the distance", 30, 0, false},
        {"one past it", 31, 1, true},
        {"far right", 250, 2, true},
        {"right of the last", 40, 2, false},
        {"again, measured from the same grab point", 1, 2, false},
        {"left, from the grab point", -72, 1, true},
        {"left of where it stood", -45, 0, true},
        {"left of the first", -60, 0, false},
    };
    for (const auto& move : moves)
    {
        SCOPED_TRACE(move.name);
        // Read before the move, because a refused move has to leave exactly this value.
        const float grabBefore = puzzle().getGrabPoint().x;
        moveBy(move.dx, 0);
        EXPECT_EQ(model().getCurrentSlot(), move.slot);
        EXPECT_EQ(puzzle().getGrabPoint().x, move.grabFollows ? float(cursor_.x) : grabBefore);
        // Sideways steps must not shift the height from which a push is measured.
        EXPECT_EQ(puzzle().getGrabPoint().y, float(grabAt(0).y));
        waitForRest();
        EXPECT_EQ(pick(), Vector2(pickX(move.slot), pickY));
        ASSERT_NE(active<MoveHorizontal>(*game_), nullptr);
    }
    release({cursor_.x, cursor_.y});
    EXPECT_NE(active<Idle>(*game_), nullptr);
}

// Up by more than the safe distance starts pushing, only once the slide is over.
TEST_F(BoltBarLockTest, PushingStartsAboveTheSafeDistanceOnceTheSlideIsOver)
{
    start();
    takeLockpick();
    // Going up to exactly 20 twice shows that the distance is measured from the grab point and not
    // added up over the moves.
    moveBy(0, -20);
    moveBy(0, 20);
    moveBy(0, -20);
    EXPECT_NE(active<MoveHorizontal>(*game_), nullptr) << "not past the distance";
    // The rise is now 21, enough for a push, but the same event also goes 31 sideways and starts a
    // slide first.
    moveBy(31, -1);
    ASSERT_TRUE(puzzle().isSliding());
    EXPECT_NE(active<MoveHorizontal>(*game_), nullptr) << "still sliding";
    waitForRest();
    // The end of the slide alone changes nothing; a mouse event is needed for the height to be
    // looked at again, even one that goes nowhere.
    moveBy(0, 0);
    EXPECT_NE(active<MoveVertical>(*game_), nullptr);
}

// The held part follows the cursor's rise; each spring sound is started
// again only once the last has ended.
TEST_F(BoltBarLockTest, UpAndDownMovesLiftThePartWithTheirSounds)
{
    start();
    takeLockpick();
    // Only changes the state; the first row below is the first move that lifts the part.
    moveBy(0, -21);
    ASSERT_NE(active<MoveVertical>(*game_), nullptr);
    // Shifts count from the grab point: 21 + 9 = 30, then 40, then back to 35. The sound files
    // last for seconds, so a second move the same way finds its sound still playing and the count
    // stays 1. The last row ends below the grab point, where the shift is held at 0.
    const struct
    {
        const char* name;
        int dy;
        float shift;
        std::size_t ins;
        std::size_t outs;
    } moves[] = {
        {"up 30 from the grab point", -9, 30, 1, 0},
        {"further up", -10, 40, 1, 0},
        {"down", 5, 35, 1, 1},
        {"below the grab point", 100, 0, 1, 1},
    };
    for (const auto& move : moves)
    {
        SCOPED_TRACE(move.name);
        moveBy(0, move.dy);
        const SlotView& view = puzzle().slotView(0);
        EXPECT_EQ(pick().y, pickY - move.shift);
        EXPECT_EQ(view.lock->getPosition().y, 180.0f - move.shift);
        EXPECT_EQ(view.spring->getHeight(), 80.0f - move.shift);
        EXPECT_EQ(MinigameTest::timesPlaying(*game_, springIn), move.ins);
        EXPECT_EQ(MinigameTest::timesPlaying(*game_, springOut), move.outs);
    }
    EXPECT_NE(active<MoveHorizontal>(*game_), nullptr) << "back at the grab point";
}

TEST_F(BoltBarLockTest, AReleaseHalfWayDropsThePartAndLowersTheLockpick)
{
    start();
    EXPECT_TRUE(exitAllowed());
    takeLockpick();
    EXPECT_FALSE(exitAllowed()) << "not while the lock-pick is held";
    moveBy(0, -21);
    moveBy(0, -20);
    // The whole rise of 21 + 20 counts, including the part of it that only started the push.
    ASSERT_EQ(pick().y, pickY - 41);
    EXPECT_FALSE(exitAllowed());
    release(cursor_);
    EXPECT_TRUE(exitAllowed());
    EXPECT_NE(active<Idle>(*game_), nullptr);
    EXPECT_EQ(pick().y, pickY);
    EXPECT_EQ(puzzle().slotView(0).lock->getPosition().y, 180.0f);
    EXPECT_EQ(puzzle().slotView(0).spring->getHeight(), 80.0f);
    // A shift left over here would send Idle straight back to pushing.
    EXPECT_EQ(puzzle().getVerticalShift(), 0);
}

// In turn a part stays up with its lamp and the lock-pick keeps pushing; out
// of turn with nothing up it only follows the lock-pick, without a sound.
TEST_F(BoltBarLockTest, PartsStayUpOnlyInTurn)
{
    start();
    takeLockpick();
    // Slot 0 is the last of the sequence, so with nothing up yet its part is out of turn.
    pushUp();
    EXPECT_EQ(model().getPushedSlots(), Ints{});
    EXPECT_EQ(MinigameTest::timesPlaying(*game_, lockFail), 0u) << "nothing was up to drop";
    // The words are posted as an event, so they reach the probe only after the game has run on.
    frames();
    EXPECT_EQ(HudProbe::timesSeen(outOfTurnText), 1u) << "the part out of turn is answered in words";
    // Above the top the shift is cut to 60 again, so this repeats the refused push without a new
    // one having begun.
    moveBy(0, -3);
    frames();
    EXPECT_EQ(HudProbe::timesSeen(outOfTurnText), 1u) << "once a push";
    EXPECT_EQ(puzzle().slotView(0).lock->getPosition().y, 120.0f) << "held up by the lock-pick";

    goToSlot(1);
    // Slot 1 is the first of the sequence, so this part is accepted.
    pushUp();
    frames();
    EXPECT_EQ(model().getPushedSlots(), Ints{1});
    EXPECT_EQ(MinigameTest::timesPlaying(*game_, partRight), 1u);
    EXPECT_TRUE(lampOn(1));
    EXPECT_NE(active<MoveVertical>(*game_), nullptr) << "still pushing";
    // The push was resumed in a new MoveVertical, and what keeps the part from being accepted
    // twice is its pushed flag.
    moveBy(0, -5);
    EXPECT_EQ(MinigameTest::timesPlaying(*game_, partRight), 1u) << "a part up already is not pushed again";

    goToSlot(2);
    // Leaving the slot lowers the lock-pick, but a part marked as pushed does not come down with
    // it.
    EXPECT_EQ(puzzle().slotView(1).lock->getPosition().y, 120.0f) << "stays up";
    pushUp();
    frames();
    EXPECT_EQ(model().getPushedSlots(), (Ints{1, 2}));

    // Drops the words seen so far, so that only the hint's own entries are compared.
    HudProbe::seen().clear();
    Harness::post(*game_, HudEvents::HintRequested());
    frames();
    // Slots 1 and 2 are up, so the hint goes to slot 0, whose centre line is at 310.
    EXPECT_EQ(HudProbe::hintsSeen(), (Strings{"PlayHintVfx 0 at 310,220", "NotifyHintUsed"}));

    // A part up pushed again changes nothing.
    goToSlot(1);
    pushUp();
    EXPECT_EQ(model().getPushedSlots(), (Ints{1, 2}));
    // One for slot 1 and one for slot 2 from before; pushing slot 1 again adds none.
    EXPECT_EQ(MinigameTest::timesPlaying(*game_, partRight), 2u);
    EXPECT_EQ(MinigameTest::timesPlaying(*game_, lockFail), 0u);
    EXPECT_TRUE(lampOn(1));
    EXPECT_TRUE(lampOn(2));
}

TEST_F(BoltBarLockTest, APushOutOfTurnDropsThePartsUpWithOneFailSound)
{
    // With slot 1 up the next in turn is slot 2, while the lock-pick stands at slot 0, so its push
    // is out of turn.
    start([](Model& saved) { saved.addPushedSlot(1); });
    takeLockpick();
    pushUp();
    frames();
    EXPECT_EQ(model().getPushedSlots(), Ints{});
    EXPECT_EQ(MinigameTest::timesPlaying(*game_, lockFail), 1u);
    EXPECT_FALSE(lampOn(1));
    EXPECT_EQ(puzzle().slotView(1).lock->getPosition().y, 180.0f);
    EXPECT_EQ(puzzle().slotView(0).lock->getPosition().y, 120.0f) << "the held part stays with the lock-pick";
    // Still the same push, so the refusal is not sounded again.
    moveBy(0, -3);
    EXPECT_EQ(MinigameTest::timesPlaying(*game_, lockFail), 1u);
    frames();
    EXPECT_EQ(HudProbe::timesSeen(outOfTurnText), 0u) << "the fail sound says it";
    // The part was never marked as pushed, so letting go drops it.
    release(cursor_);
    EXPECT_EQ(puzzle().slotView(0).lock->getPosition().y, 180.0f) << "and goes down with it";
}

TEST_F(BoltBarLockTest, TheHintPointsAtTheFirstPartOfTheSequenceStillDown)
{
    start();
    Harness::post(*game_, HudEvents::HintRequested());
    frames();
    // 410 is the centre line of slot 1, where the sequence begins.
    EXPECT_EQ(HudProbe::hintsSeen(), (Strings{"PlayHintVfx 0 at 410,220", "NotifyHintUsed"}));
    HudProbe::seen().clear();
    // An opened lock has no part left to point at, so the same request must now be answered as
    // unavailable.
    Harness::post(*game_, GameEvents::SkipMinigame());
    frames();
    ASSERT_NE(active<SolvedIdle>(*game_), nullptr);
    Harness::post(*game_, HudEvents::HintRequested());
    frames();
    EXPECT_EQ(HudProbe::hintsSeen(), Strings{"NotifyHintUnavailable"});
}

// The last part in turn, or a skip while the part is held, opens the lock.
TEST_F(BoltBarLockTest, TheLastPartInTurnOrASkipOpensTheLock)
{
    for (const bool skip : {false, true})
    {
        SCOPED_TRACE(skip ? "skipped" : "played");
        // The game of the first round has to be gone before another is started in the same
        // fixture.
        game_.reset();
        // Only slot 0 is missing, and the lock-pick already stands there, so a single push
        // completes the sequence.
        start([](Model& saved) {
            saved.addPushedSlot(1);
            saved.addPushedSlot(2);
        });
        takeLockpick();
        if (skip)
        {
            // Past the safe distance, so the skip arrives while MoveVertical is active.
            moveBy(0, -30);
            Harness::post(*game_, GameEvents::SkipMinigame());
        }
        else
            pushUp();
        frames(2);
        EXPECT_NE(active<SolvedIdle>(*game_), nullptr);
        EXPECT_TRUE(model().isSolved());
        // The skip fills in the missing slot in the sequence's order, so both ways leave the same
        // model.
        EXPECT_EQ(model().getPushedSlots(), (Ints{1, 2, 0}));
        EXPECT_EQ(MinigameTest::timesPlaying(*game_, lockWin), 1u);
        EXPECT_EQ(Harness::errors(*game_), "");
    }
}

// Sampled at the timeline's edges with fixed frames from the entry.
TEST_F(BoltBarLockTest, TheOpenedLockFlashesMovesItsTubeAndLetsTheLockpickGo)
{
    start();
    Harness::post(*game_, GameEvents::SkipMinigame());
    // Stops at the first frame in which the state is active, since the samples below count from
    // its entry.
    ASSERT_TRUE(LocationPlay::stepUntil(
        *game_, [&] { return active<SolvedIdle>(*game_) != nullptr; }, 5));
    const SolvedIdle& solvedIdle = *active<SolvedIdle>(*game_);
    // Finer than the flashes, whose shortest lasts 0.05 s.
    constexpr float fineFrame = 0.01f;
    // The half frame of tolerance keeps rounding in the summed time from adding a step: for 0.98
    // the loop ends once the elapsed time is within 0.005 of it.
    const auto stepTo = [&](float time) {
        while (solvedIdle.timeline().getElapsed() + 0.5f * fineFrame < time)
            game_->step(fineFrame);
    };
    EXPECT_TRUE(puzzle().isSliding()) << "to the last slot";
    // The model's slot changes at once, while the picture is still on its way.
    EXPECT_EQ(model().getCurrentSlot(), 2);
    // Samples lie 0.02 beside the edges at 1.0, 1.05, 2.05 and 3.05. The sound goes with the
    // second and fourth lightnings only; the first and third stay lit without it.
    const struct
    {
        float time;
        bool first;
        bool second;
        bool third;
        bool fourth;
        bool sound;
    } samples[] = {
        {0.02f, true, false, false, false, false}, {0.98f, true, false, false, false, false},
        {1.02f, true, true, false, false, true},   {1.07f, true, false, true, false, false},
        {2.03f, true, false, true, false, false},  {2.07f, true, false, true, true, true},
        {3.03f, true, false, true, true, true},    {3.07f, true, false, true, false, false},
    };
    for (const auto& sample : samples)
    {
        SCOPED_TRACE(sample.time);
        stepTo(sample.time);
        EXPECT_EQ(node("lightning_1_perm").isEnabled(), sample.first);
        EXPECT_EQ(node("lightning_2_tmp").isEnabled(), sample.second);
        EXPECT_EQ(node("lightning_3_perm").isEnabled(), sample.third);
        EXPECT_EQ(node("lightning_4_tmp").isEnabled(), sample.fourth);
        EXPECT_EQ(solvedIdle.isLightningSounding(), sample.sound);
        if (sample.time < 2.05f)
            EXPECT_EQ(node("lock_tube").getPosition(), Vector3(200, 300, 7));
    }
    EXPECT_FALSE(puzzle().isSliding());
    // The last sample at 3.07 is just past the end of the move, which runs from 2.05 to 3.05.
    EXPECT_EQ(node("lock_tube").getPosition(), Vector3(260, 204, 7)) << "a second after it started";
    EXPECT_EQ(MinigameTest::timesPlaying(*game_, lockerMove), 1u);
    const Vector2 exitStart = pick();
    // The exit begins once 3.05 is reached, so by 3.07 the lock-pick has left its slot.
    EXPECT_GT(exitStart.x, pickX(2)) << "on its way out";
    EXPECT_EQ(exitStart.y, pickY);
    // 30 frames of 0.01 at a speed of 300 take it 90 further.
    game_->step(fineFrame, 30);
    EXPECT_NEAR(pick().x, exitStart.x + 300.0f * 30.0f * fineFrame, 0.01f);
    EXPECT_EQ(pick().y, pickY);
    frames(20);
    // It stops at the end point though the updates go on.
    EXPECT_EQ(pick().x, 1024.0f);
    EXPECT_EQ(MinigameTest::timesPlaying(*game_, lockerMove), 1u);
    EXPECT_EQ(Harness::errors(*game_), "");
}

TEST_F(BoltBarLockTest, TheOpenedLockGoesWithoutItsTube)
{
    static const MinigameTest::FixtureMinigameData noTube(lockFixture(false));
    start({}, noTube);
    Harness::post(*game_, GameEvents::SkipMinigame());
    // Waits for the whole pause, because the lock-pick's exit has to finish without the tube as
    // well.
    ASSERT_TRUE(LocationPlay::stepUntil(
        *game_, [&] { return active<Solved>(*game_) != nullptr; }, 400));
    EXPECT_EQ(pick().x, 1024.0f);
    EXPECT_TRUE(model().isFinished());
    // The missing node is reported in the log, and its action is passed over.
    EXPECT_TRUE(game_->log().contains("scene node \"lock_tube\" not found"));
}

// Neither the opened lock's sequence nor the resting lock takes the mouse:
// the puzzle still turns a click into one on the object under the cursor.
TEST_F(BoltBarLockTest, TheOpenedLockLeavesMouseEventsToThePuzzle)
{
    // Half a second ends the pause long before 2.05, when the tube would begin to move, so both
    // clicks can aim at the same place.
    static const MinigameTest::FixtureMinigameData shortPause(lockFixture(true, "0.5"));
    start({}, shortPause);
    Harness::post(*game_, GameEvents::SkipMinigame());
    frames(2);
    ASSERT_NE(active<SolvedIdle>(*game_), nullptr);
    // Inside the tube's picture, whose corner is at (200, 300).
    click({215, 320});
    EXPECT_EQ(game_->log().count("object 'lock_tube' clicked"), 1u);
    ASSERT_TRUE(LocationPlay::stepUntil(
        *game_, [&] { return active<Solved>(*game_) != nullptr; }, 100));
    click({215, 320});
    EXPECT_EQ(game_->log().count("object 'lock_tube' clicked"), 2u);
}

// Each entry builds the lock's pictures anew and each exit takes them away.
TEST_F(BoltBarLockTest, EnteringAHundredTimesLeavesNoCreatedNodeBehind)
{
    start();
    const auto worldNodes = [&] {
        Gamecore::Section& section = *puzzle().getSection();
        const std::lock_guard lock(section.getViewLock());
        return section.getScene()->getWorld().countSubtreeNotMarked();
    };
    // Counted after the first entry, so it includes the puzzle's own pictures.
    const std::size_t entered = worldNodes();
    for (int round = 0; round < 100; ++round)
    {
        // Each round leaves the puzzle and enters it again.
        Harness::post(*game_, GameEvents::ReinitMinigame());
        frames();
        ASSERT_NE(active<Puzzle>(*game_), nullptr);
    }
    EXPECT_EQ(worldNodes(), entered);
    // Eight nodes are three lock parts, three springs, the lock-pick and its grab area; the
    // message comes once for each exit.
    EXPECT_EQ(game_->log().count("querying 8 manually created scene nodes for auto-delete on exit"), 100u);
    EXPECT_EQ(Harness::errors(*game_), "");
}

// A lock with one slot: sideways moves change nothing, and its part up opens it.
TEST_F(BoltBarLockTest, ALockOfOneSlot)
{
    // Cuts the second and third slot out of the usual config. The sequence has to shrink with
    // them, or it would name slots that are gone.
    static const MinigameTest::FixtureMinigameData oneSlot([] {
        MinigameTest::FixtureMinigame fixture = lockFixture(true);
        const std::size_t first = fixture.config.find("<slot>");
        const std::size_t end = fixture.config.find("</slots>");
        const std::size_t second = fixture.config.find("<slot>", first + 1);
        fixture.config.erase(second, end - second);
        // The position just behind the opening tag, so that only the content between the tags is
        // replaced.
        const std::size_t sequence = fixture.config.find("<solve_sequence>") + std::string("<solve_sequence>").size();
        fixture.config.replace(sequence, fixture.config.find("</solve_sequence>") - sequence,
                               "<slot_index value='1'/>");
        return fixture;
    }());
    start({}, oneSlot);
    ASSERT_EQ(puzzle().slotCount(), 1u);
    takeLockpick();
    // Well past the distance on both sides, but there is no slot to go to, so the grab point stays
    // where it was.
    moveBy(80, 0);
    moveBy(-200, 0);
    EXPECT_EQ(model().getCurrentSlot(), 0);
    EXPECT_FALSE(puzzle().isSliding());
    // 80 - 200 + 120 = 0: the cursor is back above the grab point before the push.
    moveBy(120, 0);
    pushUp();
    frames(2);
    EXPECT_NE(active<SolvedIdle>(*game_), nullptr);
}
}
