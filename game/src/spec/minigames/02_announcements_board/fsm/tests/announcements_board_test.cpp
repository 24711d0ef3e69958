// The notice board played in a fixture section of the running game.
#include "game/src/spec/minigames/02_announcements_board/fsm/fsm_pz02.h"
#include "game/src/spec/minigames/02_announcements_board/fsm/fsm_pz02_active.h"
#include "game/src/spec/minigames/02_announcements_board/gamecore/gamecore_pz02.h"

#include "game/src/fsm/game_events.h"
#include "game/src/fsm/location/puzzles/tests/attic_safe.h"
#include "game/src/fsm/location/puzzles/tests/fixture_play.h"
#include "game/src/fsm/location/tests/location_play.h"

#include "engine/internals/engine/scene_object2d.h"
#include "engine/internals/math/random15.h"
#include "game/src/spec/root.h"
#include "game/src/spec/spec_fsm_config.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace
{
using namespace FsmStates::LocationStates::Puzzles::AnnouncementsBoard;
using Gamecore::Puzzles::AnnouncementsBoard::Model;
using LocationPlay::active;
using LocationPlay::frame;
using MinigameTest::HudProbe;
using MinigameTest::Point;
using Strings = std::vector<std::string>;

const char* const finishMark = "board on_finish ran";

// A static notice (0) pinned at 300,200 with a thumbtack at 430,200; a loose
// paper (1) pinned at 520,200, hanging 100 wide and 100 long from the middle
// of its top: turned more than about 1.9 radians it lies over the thumbtack,
// turned the other way it meets nothing. Two magnets, the first with a place
// on the paper, both in front of the papers as the sample's are. Nearer
// objects have smaller depths.
std::string boardConfig(const std::string& idleTime)
{
    return "<config><scripts><on_enter src=''/><on_exit src=''/><on_finish src='on_finish.lua'/><on_help src=''/>"
           "</scripts><skip allow_after_seconds='10'/><after_solved_idle_time value='" +
           idleTime +
           "'/>"
           "<extra_resource_dependencies/><magnet_hint font='/engine/fonts/system' posX='500' posY='700' posZ='5'/>"
           "<angle_threshold degrees='10'/><papers>"
           "<paper static_pos='1'><texture src='/scenes/attic/safe.png'/><position x='300' y='200' z='-3'/>"
           "<pivot x='50' y='0'/><final_angle value='0'/><thumbtacks><thumbtack>"
           "<texture src='/scenes/attic/shard.png'/><position x='430' y='200' z='-1'/><pivot x='12' y='12'/>"
           "</thumbtack></thumbtacks></paper>"
           "<paper><texture src='/scenes/attic/safe.png'/><position x='520' y='200' z='-2'/><pivot x='50' y='0'/>"
           "<final_angle value='-0.6'/><thumbtacks><thumbtack><texture src='/scenes/attic/shard.png'/>"
           "<position x='520' y='200' z='-1'/><pivot x='12' y='12'/></thumbtack></thumbtacks></paper>"
           "</papers><magnets>"
           "<magnet><texture src='/scenes/attic/shard.png'/><position x='800' y='600' z='-4'/><pivot x='12' y='12'/>"
           "<final_position x='560' y='260' z='-4'/><angle degrees='15'/></magnet>"
           "<magnet><texture src='/scenes/attic/shard.png'/><position x='900' y='600' z='-4'/><pivot x='12' y='12'/>"
           "<angle degrees='0'/></magnet></magnets></config>";
}

// The cork: the left 900 by 700 of the screen.
const std::string boardScene = "<scene><object2d name='board_mask'><texture src='/scenes/attic/attic_back.png'/>"
                               "<position x='0' y='0' z='5'/><size width='900' height='700'/></object2d></scene>";

MinigameTest::FixtureMinigame fixture(const std::string& idleTime, const std::string& scene = boardScene)
{
    return {"announcements_board",
            boardConfig(idleTime),
            scene,
            {{"minigames/fixture/on_finish.lua", std::string("error(\"") + finishMark + "\")\n"}}};
}

const MinigameTest::FixtureMinigameData& boardData()
{
    static const MinigameTest::FixtureMinigameData data(fixture("0.5"));
    return data;
}

class AnnouncementsBoardTest : public MinigameTest::FixturePlay<Puzzle, Model>
{
protected:
    void start(const MinigameTest::FixtureMinigameData& data = boardData()) { FixturePlay::start(data); }

    Board& board() const { return *puzzle().board(); }
};

// A loose paper swings a fixed step per frame toward hanging straight and
// snaps to it from within 0.4; a thumbtack of an earlier paper stops it.
TEST_F(AnnouncementsBoardTest, LoosePapersSwingBackOneStepAFrame)
{
    const struct
    {
        const char* name;
        float released;
        std::vector<float> angles;
    } cases[] = {
        {"from 0.4", 0.4f, {0.0f}},
        {"from 0.41", 0.41f, {0.02f, 0.0f}},
        {"from -2.0", -2.0f, {-1.61f, -1.22f, -0.83f, -0.44f, -0.05f, 0.0f}},
        {"from 0.8", 0.8f, {0.41f, 0.02f, 0.0f}},
    };
    start();
    ASSERT_FALSE(HasFatalFailure());
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        model().setPaperAngle(1, c.released);
        board().setPaperSafeAngle(1, c.released);
        for (float expected : c.angles)
        {
            frames();
            EXPECT_NEAR(model().getPaperAngle(1), expected, 1e-5f);
        }
    }
}

TEST_F(AnnouncementsBoardTest, AThumbtackOfAnEarlierPaperStopsASwingAtItsSafeAngle)
{
    start();
    ASSERT_FALSE(HasFatalFailure());
    // Turned beyond the static notice's thumbtack: one step is free, the
    // next would cover it, so the paper waits at its safe angle.
    model().setPaperAngle(1, 2.6f);
    board().setPaperSafeAngle(1, 2.6f);
    board().rotatePaper(1, 0.0f);
    ASSERT_FALSE(board().checkIntersectionsWithThumbtacks(1));
    for (int i = 0; i < 6; ++i)
        frames();
    EXPECT_NEAR(model().getPaperAngle(1), 2.21f, 1e-5f) << "the thumbtack holds the paper up";
    EXPECT_FALSE(board().checkIntersectionsWithThumbtacks(1));
    // Its own thumbtack never stops it, nor do the thumbtacks of later papers:
    // the static notice is never tested at all.
    EXPECT_FALSE(board().checkIntersectionsWithThumbtacks(0));
}

TEST_F(AnnouncementsBoardTest, AMagnetIsPutDownOnlyOnTheCorkClearOfThumbtacksAndMagnets)
{
    start();
    ASSERT_FALSE(HasFatalFailure());
    const struct
    {
        const char* name;
        float x;
        float y;
        bool accepted;
    } cases[] = {
        {"free cork", 200, 500, true},
        {"off the cork", 950, 500, false},
        {"on a thumbtack", 440, 210, false},
        // The summed pivots are the half-size: touching counts.
        {"just touching a thumbtack's box", 430 + 24, 200, false},
        {"just clear of it", 430 + 25, 200, true},
        {"on the other magnet", 905, 605, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(board().checkMagnetPosition(0, c.x, c.y), c.accepted) << c.name;
}

TEST_F(AnnouncementsBoardTest, AMagnetDraggedOntoAPaperHoldsItAndARefusedDropKeepsFollowing)
{
    start();
    ASSERT_FALSE(HasFatalFailure());
    click({800, 600});
    ASSERT_NE(active<MagnetDragging>(*game_), nullptr);
    moveTo({950, 500});
    release({950, 500});
    EXPECT_NE(active<MagnetDragging>(*game_), nullptr) << "off the cork the magnet stays in hand";
    EXPECT_EQ(HudProbe::timesSeen("ShowReactiveTooltip game/minigames/announcements_board/reactives/magnet_refused"),
              1u)
        << "the refused drop is remarked on";
    moveTo({540, 260});
    release({540, 260});
    frames();
    EXPECT_NE(active<Idle>(*game_), nullptr);
    EXPECT_EQ(model().getMagnetPosition(0).x, 540.0f);
    EXPECT_EQ(model().getMagnetPosition(0).z, -4.0f);
    EXPECT_TRUE(model().isMagnetBusy(0));
    EXPECT_TRUE(model().isPaperFixed(1));
    EXPECT_TRUE(model().isPaperFixed(0)) << "static papers are always held";
    EXPECT_EQ(
        HudProbe::timesSeen("ShowReactiveTooltip game/minigames/announcements_board/reactives/first_magnet_pick_up"),
        1u);

    // Taking it off again lets the paper swing in the next frame.
    model().setPaperAngle(1, 1.0f);
    board().rotatePaper(1, 0.0f);
    click({540, 260});
    frames();
    EXPECT_LT(model().getPaperAngle(1), 1.0f);
}

// Magnets and the loose paper take the mouse; the static notice does not.
TEST_F(AnnouncementsBoardTest, TheCursorShowsWhatCanBeTakenAndWhatIsHeld)
{
    start();
    ASSERT_FALSE(HasFatalFailure());
    const auto cursorAt = [&](Point at) { return MinigameTest::cursorShownAt(*game_, at.x, at.y); };
    const struct
    {
        const char* name;
        Point at;
        const char* cursor;
    } cases[] = {
        {"a magnet", {800, 600}, "interact"},
        {"the loose paper", {520, 260}, "interact"},
        {"the static notice", {300, 260}, "idle"},
        {"bare cork", {200, 500}, "idle"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(cursorAt(c.at), c.cursor) << c.name;
    click({800, 600});
    EXPECT_EQ(cursorAt({700, 500}), "holding");
}

// Near the pin the pointer turns nothing; the paper follows the pointer
// and the release keeps the last free angle.
TEST_F(AnnouncementsBoardTest, APaperTurnsAfterThePointerOutsideTheDeadZone)
{
    start();
    ASSERT_FALSE(HasFatalFailure());
    press({520, 280});
    release({520, 280});
    ASSERT_NE(active<PaperRotation>(*game_), nullptr);
    moveTo({530, 210});
    frames(3);
    EXPECT_EQ(active<PaperRotation>(*game_)->getOffset(), 0.0f) << "within 30 of the pin";
    moveTo({470, 250}); // out of the circle: only where the next move starts from
    frames(3);
    EXPECT_EQ(active<PaperRotation>(*game_)->getOffset(), 0.0f);
    moveTo({600, 280}); // 45 degrees the other way round
    frames(20);
    EXPECT_NEAR(active<PaperRotation>(*game_)->getOffset(), -0.785f, 0.05f);
    release({600, 280});
    EXPECT_NEAR(model().getPaperAngle(1), -0.785f, 0.05f);
    EXPECT_EQ(active<PaperRotation>(*game_), nullptr);
}

// The pointer 80 from the pin, turned from straight below it, clockwise on
// the screen for a positive turn.
Point aroundThePin(float turn)
{
    return {520 + int(std::lround(80.0 * std::cos(1.5707963 + turn))),
            200 + int(std::lround(80.0 * std::sin(1.5707963 + turn)))};
}

// Turned toward the notice's thumbtack the paper stops against it and says so
// once; turned back it follows the pointer at once, on past half a turn.
TEST_F(AnnouncementsBoardTest, APaperFollowsThePointerRoundAndStopsAgainstAThumbtackSayingSo)
{
    start();
    ASSERT_FALSE(HasFatalFailure());
    const std::string stopped = "ShowReactiveTooltip game/minigames/announcements_board/reactives/thumbtack_in_the_way";
    click(aroundThePin(0.0f));
    ASSERT_NE(active<PaperRotation>(*game_), nullptr);
    float turn = 0.0f;
    for (; turn < 3.0f; turn += 0.05f)
        moveTo(aroundThePin(turn));
    frames();
    const float blocked = active<PaperRotation>(*game_)->getOffset();
    EXPECT_GT(blocked, 0.3f);
    EXPECT_LT(blocked, 2.2f) << "held short of the thumbtack";
    EXPECT_FALSE(board().checkIntersectionsWithThumbtacks(1));
    EXPECT_EQ(HudProbe::timesSeen(stopped), 1u);

    for (; turn > blocked; turn -= 0.05f)
        moveTo(aroundThePin(turn));
    for (; turn > -4.0f; turn -= 0.05f)
    {
        moveTo(aroundThePin(turn));
        EXPECT_NEAR(active<PaperRotation>(*game_)->getOffset(), turn, 0.02f);
    }
    EXPECT_EQ(HudProbe::timesSeen(stopped), 1u) << "said once a turn";
    const float shown = active<PaperRotation>(*game_)->getOffset();
    release(aroundThePin(turn));
    EXPECT_NEAR(model().getPaperAngle(1), shown + 6.2831853f, 1e-4f) << "a whole turn round";
}

TEST_F(AnnouncementsBoardTest, TheHintShowsAPaperOffItsAngleOrAnswersWithoutOne)
{
    start();
    ASSERT_FALSE(HasFatalFailure());
    // Paper 1 hangs at 0, 0.6 off its final angle: the one candidate.
    Random15::setSource([] { return 7; });
    Harness::post(*game_, HudEvents::HintRequested());
    frames();
    EXPECT_EQ(HudProbe::hintsSeen(), (Strings{"PlayHintVfx 0 at 520,200", "NotifyHintUsed"}));
    const SceneObject2d& ghost = *board().paperView(1)->ghost;
    EXPECT_FALSE(ghost.isVisible());
    // Shown when the flight arrives, for a second and a half.
    const float flight = static_cast<FsmStates::Root&>(game_->root()).getSpecConfig().hintsVfx_.moveTime;
    frames(int(std::ceil(flight / frame)) + 1);
    EXPECT_TRUE(ghost.isVisible());
    frames(16);
    EXPECT_FALSE(ghost.isVisible());

    // In place, with a magnet free: no hint. Asked at once, before the loose
    // paper swings and the swing recomputes the flags from the board.
    model().setPaperAngle(1, -0.6f);
    HudProbe::seen().clear();
    game_->root().getFsm().processEvent(HudEvents::HintRequested());
    frames();
    EXPECT_EQ(HudProbe::hintsSeen(), Strings{"NotifyHintUnavailable"});

    // In place and every magnet busy: the free text answers, and spends the hint.
    model().setMagnetBusy(0, true);
    model().setMagnetBusy(1, true);
    model().setPaperAngle(1, -0.6f);
    HudProbe::seen().clear();
    game_->root().getFsm().processEvent(HudEvents::HintRequested());
    frames();
    EXPECT_EQ(HudProbe::hintsSeen(), Strings{"NotifyHintUsed"});
}

// Skipped with a magnet placed on the paper, the board is solved; taking the
// free magnet finishes it at once, without waiting for the pause.
TEST_F(AnnouncementsBoardTest, ASkippedBoardIsFinishedByTakingTheFreeMagnet)
{
    static const MinigameTest::FixtureMinigameData waiting(fixture("0"));
    start(waiting);
    ASSERT_FALSE(HasFatalFailure());
    Harness::post(*game_, GameEvents::SkipMinigame());
    frames(3);
    ASSERT_NE(active<SolvedIdle>(*game_), nullptr);
    EXPECT_TRUE(model().isMagnetBusy(0));
    frames(20);
    EXPECT_NE(active<SolvedIdle>(*game_), nullptr) << "a pause of 0 waits for the magnet";
    EXPECT_EQ(game_->log().count(finishMark), 0u);
    click({560, 260}); // the busy magnet changes nothing
    EXPECT_NE(active<SolvedIdle>(*game_), nullptr);
    click({900, 600});
    EXPECT_NE(active<Solved>(*game_), nullptr);
    EXPECT_TRUE(model().isFinished());
    EXPECT_EQ(game_->log().count(finishMark), 1u);
}

TEST_F(AnnouncementsBoardTest, WithoutABoardMaskTheWholeBoardTakesMagnets)
{
    static const MinigameTest::FixtureMinigameData maskless(
        fixture("0.5", "<scene><object2d name='backdrop'><texture src='/scenes/attic/attic_back.png'/>"
                       "</object2d></scene>"));
    start(maskless);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(game_->log().count("the board has no \"board_mask\""), 1u);
    EXPECT_TRUE(board().checkMagnetPosition(0, 950, 500));
}
}
