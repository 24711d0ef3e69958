// The lock played in a fixture section of the running game: the lock-pick
// taken, carried and pushed by the mouse, the order rule with its sounds, the
// cursor held while the pick is carried, the hint and the skip.
#include "game/src/fsm/game_events.h"
#include "game/src/fsm/location/puzzles/tests/attic_safe.h"
#include "game/src/fsm/location/puzzles/tests/fixture_minigame.h"
#include "game/src/fsm/location/tests/location_play.h"
#include "game/src/spec/minigames/05_opening_veltos_office/fsm/fsm_pz05.h"
#include "game/src/spec/minigames/05_opening_veltos_office/fsm/fsm_pz05_active.h"
#include "game/src/spec/minigames/05_opening_veltos_office/gamecore/gamecore_pz05.h"

#include "engine/internals/engine/render_wnd.h"
#include "game/src/snd/sound_player.h"
#include "engine/internals/engine/scene2d.h"
#include "engine/internals/engine/scene_object2d.h"
#include "game/src/gamecore/location_base.h"
#include "game/src/gamecore/section.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace
{
namespace Lock = FsmStates::LocationStates::Puzzles::OpeningVeltosOffice;
using LocationPlay::active;
using LocationPlay::frame;
using Ints = std::vector<std::int32_t>;
using Strings = std::vector<std::string>;

const std::string soundFolder = "/sound/sfx/minigames/pz05_opening_veltos_office/";

// Three slots, springs 80 high at y 300, 100 apart: the lock-pick rests at
// y 469 under x 371, 471 and 571; the cursor finds slot 0, 1 and 2 from x 312,
// 412 and 512. The order is 2, 1, 3.
std::string lockConfig(const std::string& idleTime)
{
    std::ostringstream out;
    out << "<config><scripts><on_enter src=''/><on_exit src=''/><on_finish src=''/><on_help src=''/></scripts>"
           "<skip allow_after_seconds='10'/><after_solved_idle_time value='"
        << idleTime << "'/><extra_resource_dependencies/><slots>";
    for (int x : {362, 462, 562})
    {
        out << "<slot><lock_texture src='/scenes/attic/shard.png'/><spring_texture src='/scenes/attic/sign_down.png'/>"
               "<plunger_texture src='/scenes/attic/shard.png'/><left_plank_texture src='/scenes/attic/beam.png'/>"
               "<right_plank_texture src='/scenes/attic/beam.png'/><spring_position x='"
            << x << "' y='300' z='-1'/><lock_position x='" << x << "' y='250' z='-1'/><plunger_position x='" << x
            << "' y='220' z='-1'/><left_plank_position x='" << x - 60 << "' y='200' z='-1'/><right_plank_position x='"
            << x + 30 << "' y='200' z='-1'/><left_plank_pivot x='60' y='8'/><right_plank_pivot x='0' y='8'/></slot>";
    }
    out << "</slots><lockpick><texture src='/scenes/attic/beam.png'/><position x='0' y='0' z='-2'/>"
           "<drag_mask src='/scenes/attic/safe.png' shift_x='-30' shift_y='-30'/><y_max_shift value='60'/>"
           "<safe_vert_move_distance value='20'/><default_slot_index value='0'/>"
           "<move_rect left='312' top_horiz='420' right='612' bottom='700' top_vert='300'/>"
           "<move_horiz stiffness='120' damping='18' mass='1'/><move_vert stiffness='200' damping='25' mass='1'/>"
           "</lockpick><solve_sequence><slot_index value='2'/><slot_index value='1'/><slot_index value='3'/>"
           "</solve_sequence><plunger_particles_offset x='0' y='0' z='0'/></config>";
    return out.str();
}

MinigameTest::FixtureMinigame lockFixture(const std::string& idleTime)
{
    // Long enough to be still held when a test on a busy machine notes it; the
    // tests count starts, so a tone still playing is not taken for a new one.
    const std::string tone = MinigameTest::secondsLongSound();
    MinigameTest::FixtureMinigame fixture{"opening_veltos_office", lockConfig(idleTime), "<scene/>", {}};
    for (const char* name : {"sfx_spring_in", "sfx_spring_out", "sfx_lockpart_right", "sfx_lock_fail", "sfx_lock_win"})
        fixture.files["sound/sfx/minigames/pz05_opening_veltos_office/" + std::string(name) + ".ogg"] = tone;
    return fixture;
}

class LockPlayTest : public ::testing::Test
{
protected:
    static const MinigameTest::FixtureMinigameData& data()
    {
        static const MinigameTest::FixtureMinigameData fixture(lockFixture("0.5"));
        return fixture;
    }

    // What a saved game left; nothing by default.
    virtual void beforeEntry(Gamecore::PuzzleModel&) {}

    void SetUp() override
    {
        MinigameTest::enterFixtureMinigame(game_, [this](Gamecore::PuzzleModel& model) { beforeEntry(model); });
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(LocationPlay::stepUntil(game_, [&] { return active<Lock::Idle>(game_) != nullptr; }));
        MinigameTest::HudProbe::seen().clear();
    }

    Gamecore::Puzzles::OpeningVeltosOffice::Model& lock()
    {
        return static_cast<Gamecore::Puzzles::OpeningVeltosOffice::Model&>(MinigameTest::fixtureModel(game_));
    }

    SceneObject2d& node(const char* name, std::size_t k = 0)
    {
        Gamecore::Section* section = LocationPlay::location(game_).getLocation()->getSection("fixture");
        std::vector<SceneNode*> found;
        section->getScene()->getWorld().findAllNodes(CrcString(name), found);
        EXPECT_GT(found.size(), k) << name;
        return *found.at(k)->asObject2d();
    }

    Vector3 at(const char* name, std::size_t k = 0) { return node(name, k).getPosition(); }

    void moveTo(int x, int y)
    {
        game_.pushMouseMove(x, y);
        game_.step(frame);
    }

    // Clicks the lock-pick's mask at its middle; the cursor is then there.
    void takeLockpick()
    {
        SceneObject2d& mask = node("lockpick_mask");
        grabX_ = int(mask.getPosition().x + mask.getWidth() / 2);
        grabY_ = int(mask.getPosition().y + mask.getHeight() / 2);
        moveTo(grabX_, grabY_);
        game_.pushButton(true, SDL_BUTTON_LEFT, grabX_, grabY_);
        game_.step(frame);
        game_.pushButton(false, SDL_BUTTON_LEFT, grabX_, grabY_);
        game_.step(frame);
        ASSERT_NE(active<Lock::MoveHorizontal>(game_), nullptr);
    }

    void release()
    {
        game_.pushButton(true, SDL_BUTTON_LEFT, cursorX_, cursorY_);
        game_.step(frame);
        game_.pushButton(false, SDL_BUTTON_LEFT, cursorX_, cursorY_);
        game_.step(frame);
    }

    // Carries the lock-pick under the slot and waits until it stands there.
    void carryTo(int slot)
    {
        cursorX_ = 362 + 100 * slot;
        cursorY_ = grabY_;
        moveTo(cursorX_, cursorY_);
        ASSERT_TRUE(LocationPlay::stepUntil(
            game_, [&] { return at("lockpick").x == float(371 + 100 * slot); }, 100));
    }

    // The cursor rise above the point where the lock-pick was taken.
    void pushTo(int rise)
    {
        cursorY_ = grabY_ - rise;
        moveTo(cursorX_, cursorY_);
    }

    // How often the sound was started since the last clear.
    std::size_t played(const char* sound) const { return played_.count(soundFolder + sound); }

    void noteSounds()
    {
        const SoundPlayer& player = game_.root();
        for (int id : player.getSfxIds())
        {
            if (seenSounds_.insert(id).second)
                played_.insert(player.getSfxName(id).value_or(""));
        }
    }

    // Pushes to each rise in turn, noting the sounds each starts.
    void pushThrough(const std::vector<int>& rises)
    {
        for (int rise : rises)
        {
            pushTo(rise);
            noteSounds();
        }
    }

    GameHarness game_{data().options()};
    std::multiset<std::string> played_;
    std::set<int> seenSounds_;
    int grabX_ = 0;
    int grabY_ = 0;
    int cursorX_ = 0;
    int cursorY_ = 0;
};

TEST_F(LockPlayTest, TheLockPickTravelsOnItsSpringAndSetsTheNextSlotOfTheOrder)
{
    EXPECT_EQ(at("lockpick"), Vector3(371.0f, 469.0f, -2.0f));
    EXPECT_EQ(at("lockpick_mask"), Vector3(341.0f, 439.0f, -2.0f));
    takeLockpick();
    ASSERT_FALSE(HasFatalFailure());
    // Under way to slot 1 after a frame, there a few frames later.
    cursorX_ = 462;
    cursorY_ = grabY_;
    moveTo(cursorX_, cursorY_);
    game_.step(frame);
    const float firstFrame = at("lockpick").x;
    EXPECT_GT(firstFrame, 371.0f);
    EXPECT_LT(firstFrame, 471.0f);
    // Rising while it travels does not start the push.
    pushTo(40);
    EXPECT_NE(active<Lock::MoveHorizontal>(game_), nullptr);
    carryTo(1);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(lock().getCurrentSlot(), 1);
    EXPECT_EQ(at("lockpick").y, 469.0f);

    // The safe distance is 20: at 20 it still travels, one pixel more pushes.
    pushTo(20);
    EXPECT_NE(active<Lock::MoveHorizontal>(game_), nullptr);
    pushTo(21);
    ASSERT_NE(active<Lock::MoveVertical>(game_), nullptr);
    pushThrough({30, 50, 40});
    EXPECT_EQ(at("lockpick").y, 429.0f);
    EXPECT_EQ(at("lock", 1).y, 210.0f);
    EXPECT_TRUE(played("sfx_spring_in"));
    EXPECT_TRUE(played("sfx_spring_out"));
    // The lock part has lifted the plunger 28 pixels.
    EXPECT_EQ(at("plunger", 1).y, 192.0f);

    pushThrough({80});
    EXPECT_TRUE(played("sfx_lockpart_right"));
    EXPECT_EQ(lock().getRaisedSlots(), Ints{1});
    // Set, and straight back to the push with the lock-pick still up.
    ASSERT_TRUE(LocationPlay::stepUntil(
        game_, [&] { return active<Lock::MoveVertical>(game_) != nullptr; }, 10));
    EXPECT_EQ(at("lock", 1).y, 190.0f);
    EXPECT_EQ(at("lockpick").y, 409.0f);

    // Down again and put down: the set slot stays up, the lock-pick sinks back.
    pushThrough({0});
    EXPECT_NE(active<Lock::MoveHorizontal>(game_), nullptr);
    release();
    EXPECT_NE(active<Lock::Idle>(game_), nullptr);
    EXPECT_EQ(at("lock", 1).y, 190.0f);
    ASSERT_TRUE(LocationPlay::stepUntil(
        game_, [&] { return std::abs(at("lockpick").y - 469.0f) < 0.05f; }, 100));
}

TEST_F(LockPlayTest, AWrongSlotAtTheTopDropsTheSetOnesWithOneFailSound)
{
    takeLockpick();
    ASSERT_FALSE(HasFatalFailure());
    // Slot 0 first: wrong, but nothing is set to drop, so no fail sound.
    cursorX_ = 362;
    cursorY_ = grabY_;
    pushThrough({21, 60});
    ASSERT_NE(active<Lock::MoveVertical>(game_), nullptr);
    EXPECT_FALSE(played("sfx_lock_fail"));
    EXPECT_EQ(lock().getRaisedSlots(), Ints{});
    pushThrough({0});
    carryTo(1);
    ASSERT_FALSE(HasFatalFailure());
    pushThrough({21, 60});
    ASSERT_EQ(lock().getRaisedSlots(), Ints{1});
    ASSERT_TRUE(LocationPlay::stepUntil(
        game_, [&] { return active<Lock::MoveVertical>(game_) != nullptr; }, 10));
    pushThrough({0});
    carryTo(2);
    ASSERT_FALSE(HasFatalFailure());
    played_.clear();
    pushThrough({21, 60});
    EXPECT_EQ(played("sfx_lock_fail"), 1u);
    EXPECT_EQ(lock().getRaisedSlots(), Ints{});
    // Slot 1 dropped whole: lock part, spring, plunger and planks.
    EXPECT_EQ(at("lock", 1).y, 250.0f);
    EXPECT_EQ(at("plunger", 1).y, 220.0f);
    EXPECT_EQ(node("spring", 1).getHeight(), 80.0f);
    EXPECT_EQ(node("left_plank", 1).getRotation(), Quaternion());
    // Still at the top: nothing more is dropped, so no second fail sound.
    pushThrough({70, 65});
    EXPECT_EQ(played("sfx_lock_fail"), 1u);
}

TEST_F(LockPlayTest, TheCursorIsHeldWhileTheLockPickIsCarriedAndLetGoAfter)
{
    EXPECT_EQ(game_.window().getClipRect(), std::nullopt);
    takeLockpick();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(game_.window().getClipRect());
    EXPECT_EQ(*game_.window().getClipRect(), Rect(312, 420, 612, 700));
    cursorX_ = 362;
    cursorY_ = grabY_;
    pushThrough({21, 30});
    ASSERT_NE(active<Lock::MoveVertical>(game_), nullptr);
    ASSERT_TRUE(game_.window().getClipRect());
    EXPECT_EQ(*game_.window().getClipRect(), Rect(312, 300, 612, 700));
    release();
    EXPECT_EQ(game_.window().getClipRect(), std::nullopt);
}

TEST_F(LockPlayTest, TheHintPointsAtTheFirstUnsetSlotOfTheOrder)
{
    Harness::post(game_, HudEvents::HintRequested());
    game_.step(frame);
    Strings hints = MinigameTest::HudProbe::seen();
    std::erase_if(hints, [](const std::string& line) { return line.find("Hint") == std::string::npos; });
    // The lock part of slot 1: 24 wide and high at (462, 250).
    EXPECT_EQ(hints, (Strings{"PlayHintVfx 0 at 474,264", "NotifyHintUsed"}));
}

class SavedLockPlayTest : public LockPlayTest
{
protected:
    void beforeEntry(Gamecore::PuzzleModel& model) override
    {
        auto& lock = static_cast<Gamecore::Puzzles::OpeningVeltosOffice::Model&>(model);
        lock.pushToTop(1);
        lock.pushToTop(0);
        lock.setCurrentSlot(2);
    }
};

TEST_F(SavedLockPlayTest, AGameEnteredAgainShowsItsSetSlotsAndTheLockPickUnderItsSlot)
{
    EXPECT_EQ(at("lock", 0).y, 190.0f);
    EXPECT_EQ(at("lock", 1).y, 190.0f);
    EXPECT_EQ(at("lock", 2).y, 250.0f);
    EXPECT_EQ(at("plunger", 1).y, 172.0f);
    EXPECT_EQ(at("lockpick").x, 571.0f);
    EXPECT_EQ(at("lockpick").y, 469.0f);
}

TEST_F(LockPlayTest, ASkipLowersTheLockPartsFromTheTopDuringThePause)
{
    Harness::post(game_, GameEvents::SkipMinigame());
    game_.step(frame);
    ASSERT_NE(active<Lock::SolvedIdle>(game_), nullptr);
    EXPECT_TRUE(lock().isSolved());
    game_.step(frame);
    // 0.4 of the 0.5 s left after the first frame: 48 pixels.
    EXPECT_EQ(at("lock", 0).y, 202.0f);
    EXPECT_EQ(at("lockpick").y, 421.0f);
    ASSERT_TRUE(LocationPlay::stepUntil(
        game_, [&] { return active<Lock::Solved>(game_) != nullptr; }, 20));
    EXPECT_EQ(at("lock", 2).y, 250.0f);
    EXPECT_EQ(at("lockpick").y, 469.0f);
    EXPECT_TRUE(lock().isFinished());
}
}
