// The pigeon catch played in a fixture section of the running game.
#include "game/src/spec/minigames/25_pigeon_catch/fsm/fsm_pz25.h"
#include "game/src/spec/minigames/25_pigeon_catch/fsm/fsm_pz25_active_idle.h"
#include "game/src/spec/minigames/25_pigeon_catch/fsm/fsm_pz25_active_running.h"
#include "game/src/spec/minigames/25_pigeon_catch/gamecore/gamecore_pz25.h"

#include "game/src/fsm/game_events.h"
#include "game/src/fsm/location/puzzles/tests/attic_safe.h"
#include "game/src/fsm/location/puzzles/tests/fixture_play.h"
#include "game/src/fsm/location/tests/location_play.h"

#include "engine/internals/engine/scene_object2d.h"
#include "engine/internals/math/quaternion.h"
#include "engine/internals/math/random15.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace PigeonCatchTests
{
using namespace FsmStates::LocationStates::Puzzles::PigeonCatch;
using Gamecore::Puzzles::PigeonCatch::Model;
using LocationPlay::active;
using MinigameTest::HudProbe;
using MinigameTest::Point;
using Strings = std::vector<std::string>;
// A point compared and printed.
using Spot = std::pair<int, int>;

constexpr float pi = std::numbers::pi_v<float>;
const std::string soundFolder = "/sound/sfx/minigames/pz25_pigeon_catch/";
const std::string placeSound = soundFolder + "sfx_pigeon_place";
const std::string wrongSound = soundFolder + "sfx_pigeon_wrong";
const std::string move1Sound = soundFolder + "sfx_pigeon_move_1";
const std::string move2Sound = soundFolder + "sfx_pigeon_move_2";
const std::string winSound = soundFolder + "sfx_pigeon_win";

// Long rows of four hexes, short rows of three; hexes 50 apart, rows 44.
Point centre(unsigned row, unsigned column)
{
    // Hex (1, 1) is at 200 + 50 + 25 = 275 across and 200 + 44 = 244 down; (2, 2) is at 300, 288.
    return {int(200 + 50 * column + (row % 2 == 1 ? 25 : 0)), int(200 + 44 * row)};
}

Spot spot(Point at)
{
    return {at.x, at.y};
}

// The pivot is half the size, so the position is the middle of the picture. Objects that are not
// interactive say so explicitly, which leaves the hex masks as the ones to take the pointer.
std::string object(const std::string& name, Point at, int z, bool interactive, const std::string& extra = "")
{
    return "<object2d name='" + name +
           "'><texture src='/scenes/attic/attic_back.png'/><size width='40' "
           "height='40'/><pivot x='20' y='20'/><position x='" +
           std::to_string(at.x) + "' y='" + std::to_string(at.y) + "' z='" + std::to_string(z) + "'/>" +
           (interactive ? "" : "<interactive value='0'/>") + extra + "</object2d>";
}

// The cage top left, the pigeon on (1, 1), (1, 2) blocked. bare: no move
// animations, no mark for the hex left and no mask on (2, 2).
std::string pigeonScene(bool bare)
{
    // These lengths have to agree with the rows of the map in pigeonConfig.
    const unsigned lengths[] = {4, 3, 4};
    std::string scene = "<scene>";
    for (unsigned row = 0; row < 3; ++row)
        for (unsigned column = 0; column < lengths[row]; ++column)
            if (!bare || row != 2 || column != 2)
                scene += object("hex_" + std::to_string(row) + "_" + std::to_string(column) + "_mask",
                                centre(row, column), 1, true);
    // All of these start at 0, 0, so a test that finds one on a hex knows that the puzzle put it
    // there.
    scene += object("pigeon", {0, 0}, 5, false) + object("pigeon_shadow", {0, 0}, 6, false) +
             object("hex_hover", {0, 0}, 3, false);
    for (int i = 0; i < 6; ++i)
        scene += object("hex_hint_" + std::to_string(i), {0, 0}, 3, false);
    if (!bare)
    {
        scene += object("hex_left", {0, 0}, 3, false);
        // Without autoplay the hop rests until the move starts it.
        const std::string hop = "<animation src='/minigames/fixture/hop.animset' autoplay='0'/>";
        // Two objects share the clockwise name, one of them below another node, so the lookup has
        // to collect duplicates and search deeper levels.
        scene += object("pigeon_anim_ccw", {0, 0}, 4, false, hop) + object("pigeon_anim_cw", {0, 0}, 4, false, hop) +
                 "<node name='more'><children>" + object("pigeon_anim_cw", {0, 0}, 4, false, hop) +
                 "</children></node>";
    }
    return scene + "</scene>";
}

// The two hops go 10 units along x in opposite directions, so the way to the target decides which
// one is played. The rotations differ in sign too, which lets the final heading tell them apart.
std::string pigeonConfig()
{
    return "<config><scripts><on_enter src=''/><on_exit src=''/><on_finish src=''/><on_help src=''/></scripts>"
           "<skip allow_after_seconds='10' pigeon_angle='90'/><after_solved_idle_time value='0.5'/>"
           "<extra_resource_dependencies><dir src='/sound/sfx/minigames/pz25_pigeon_catch'/>"
           "</extra_resource_dependencies><map num_rows='3' num_hexes_row0='4' num_hexes_row1='3'>"
           "<row>*+++</row><row>+P-</row><row>++++</row></map>"
           "<pigeon_animations ccw_dx='-10' ccw_dy='0' ccw_rotation='-30' cw_dx='10' cw_dy='0' cw_rotation='30' "
           "extra_offset_speed='100' extra_rotate_speed='90'/><show_possible_target_hexes value='1'/></config>";
}

// The hop's alpha is 1 at both keys, so the animation changes nothing to be seen and only takes
// 0.3 of time. The sound paths lose their leading slash to become file keys, like the key of the
// hop itself.
MinigameTest::FixtureMinigame fixture(bool bare)
{
    MinigameTest::FixtureMinigame made{
        "pigeon_catch",
        pigeonConfig(),
        pigeonScene(bare),
        {{"minigames/fixture/hop.animset", "<animation_set looped='0'><animation applier='alpha' priority='0' "
                                           "weight='1' start='0' looped='0' type='keys'><keys type='float'><float>"
                                           "<key time='0'>1</key><key time='0.3'>1</key></float></keys></animation>"
                                           "</animation_set>"}}};
    for (const std::string& sound : {placeSound, wrongSound, move1Sound, move2Sound, winSound})
        made.files[sound.substr(1) + ".ogg"] = MinigameTest::secondsLongSound();
    return made;
}

const MinigameTest::FixtureMinigameData& pigeonData()
{
    // Built on the first call and then shared by the tests that use it, which get it as const.
    static const MinigameTest::FixtureMinigameData data(fixture(false));
    return data;
}

const MinigameTest::FixtureMinigameData& bareData()
{
    static const MinigameTest::FixtureMinigameData data(fixture(true));
    return data;
}

class PigeonCatchTest : public MinigameTest::FixturePlay<Puzzle, Model>
{
protected:
    // setUp gets the model before the pigeon is placed, so a test can begin from another hex,
    // heading or previous hex.
    void start(const std::function<void(Model&)>& setUp = {},
               const MinigameTest::FixtureMinigameData& data = pigeonData())
    {
        FixturePlay::start(data, setUp);
    }

    // Every draw gives the same value, whoever else draws meanwhile.
    static void drawAlways(int value)
    {
        // The value is captured by copy because the source outlives this call. It stays in force
        // until replaced, so a test that wants another choice calls this again.
        Random15::setSource([value] { return value; });
    }

    // Frames until the move has been made.
    void runMove()
    {
        // The limit keeps a move that never ends from hanging the test. A failed ASSERT leaves
        // only this helper, and the calling test goes on.
        for (int i = 0; i < 40 && active<ActiveStates::Running>(*game_); ++i)
            frames();
        ASSERT_EQ(active<ActiveStates::Running>(*game_), nullptr);
        // Gives the states that follow the move time to settle on Idle or SolvedIdle.
        frames();
    }

    Spot pigeonAt() const
    {
        // Rounded because the slide follows a direction that is normalised only approximately and
        // may end a fraction beside the whole number.
        const Vector3& at = puzzle().getPigeonNode()->getPosition();
        return {int(std::lround(at.x)), int(std::lround(at.y))};
    }

    std::size_t indicatorsShown() const
    {
        std::size_t shown = 0;
        for (std::size_t i = 0; i < Const::maxNumHexHints; ++i)
            shown += puzzle().getHexHintNode(i)->isVisible() ? 1 : 0;
        return shown;
    }
};

TEST_F(PigeonCatchTest, EnteringPutsThePigeonOnItsHexAndHidesTheRest)
{
    // A heading other than the model's initial 0 shows that the node takes it from the model.
    start([](Model& entered) { entered.setPigeonAngle(pi / 2); });
    EXPECT_EQ(pigeonAt(), spot(centre(1, 1)));
    const Quaternion heading = puzzle().getPigeonNode()->getRotation();
    const Quaternion expected = Quaternion::fromRotationZ(pi / 2);
    // A rotation about Z has only z and w, the sine and cosine of half the angle; here both are
    // about 0.707.
    EXPECT_NEAR(heading.z, expected.z, 1e-5);
    EXPECT_NEAR(heading.w, expected.w, 1e-5);
    ASSERT_EQ(puzzle().getCwAnimNodes().size(), 2u) << "found below other nodes too";
    EXPECT_FALSE(puzzle().getCwAnimNodes()[1]->isVisible());
    EXPECT_FALSE(puzzle().getCcwAnimNodes()[0]->isVisible());
    EXPECT_FALSE(puzzle().getHexHoverNode()->isVisible());
    EXPECT_EQ(indicatorsShown(), 0u);
    // The board has 4 + 3 + 4 = 11 hexes, and the blocked one is never reached from the cage.
    EXPECT_EQ(puzzle().getHexRanks().size(), 10u);
    EXPECT_NE(active<ActiveStates::Idle>(*game_), nullptr);
}

// The highlight follows the pointer over clickable hexes; the indicators
// show where the pigeon could flee from a click there.
TEST_F(PigeonCatchTest, HoverHighlightsClickableHexesWithTheirSoundOnce)
{
    start();
    moveTo(centre(2, 2));
    EXPECT_TRUE(puzzle().getHexHoverNode()->isVisible());
    const Vector3& highlight = puzzle().getHexHoverNode()->getPosition();
    EXPECT_EQ(Spot(int(highlight.x), int(highlight.y)), spot(centre(2, 2)));
    // The pigeon has five free neighbours. (2, 2) is the clicked hex and (2, 1) lies beside it, so
    // these two drop out.
    EXPECT_EQ(indicatorsShown(), 3u) << "(0, 1), (0, 2) and (1, 0)";
    EXPECT_EQ(MinigameTest::timesPlaying(*game_, placeSound), 1u);
    // Still within the same mask, which reaches 20 units to each side of its centre.
    moveTo({centre(2, 2).x + 5, centre(2, 2).y + 3});
    EXPECT_EQ(MinigameTest::timesPlaying(*game_, placeSound), 1u) << "the same hex";
    moveTo(centre(1, 1));
    EXPECT_EQ(indicatorsShown(), 5u) << "every free neighbour";
    EXPECT_EQ(MinigameTest::timesPlaying(*game_, placeSound), 2u);
    // Three ways of being out of reach: too far from the pigeon, blocked, and on no hex at all.
    for (Point away : {centre(0, 3), centre(1, 2), Point{700, 600}})
    {
        moveTo(away);
        EXPECT_FALSE(puzzle().getHexHoverNode()->isVisible());
        EXPECT_EQ(indicatorsShown(), 0u);
    }
    EXPECT_EQ(MinigameTest::timesPlaying(*game_, placeSound), 2u);
}

TEST_F(PigeonCatchTest, TheCursorOffersClickableHexesOnly)
{
    start();
    // The event carries a pointer through which the answer is written. For hexes out of reach the
    // test asks only that it is not "interact" and leaves open which cursor shows, if any.
    const auto cursorAt = [&](Point at) {
        std::optional<CrcString> cursor;
        game_->root().getFsm().processEvent(LocationEvents::UpdateCursor(at.x, at.y, &cursor));
        return cursor ? cursor->text : std::string();
    };
    EXPECT_EQ(cursorAt(centre(2, 2)), "interact");
    EXPECT_EQ(cursorAt(centre(1, 1)), "interact") << "its own hex";
    EXPECT_NE(cursorAt(centre(0, 3)), "interact") << "two away";
    EXPECT_NE(cursorAt(centre(1, 2)), "interact") << "blocked";
}

TEST_F(PigeonCatchTest, ClicksOutOfReachDoNothing)
{
    start();
    for (Point away : {centre(0, 3), centre(1, 2), Point{700, 600}})
    {
        click(away);
        EXPECT_NE(active<ActiveStates::Idle>(*game_), nullptr);
    }
    EXPECT_EQ(model().getPigeonPos(), HexCoords(1, 1));
    // The hover sound is in the list as well: pointing at such a place must not highlight it
    // either.
    for (const std::string& sound : {placeSound, wrongSound, move1Sound, move2Sound})
        EXPECT_EQ(MinigameTest::timesPlaying(*game_, sound), 0u) << sound;
}

// Cornered at the end of the first row with the hex it came from next to
// the click: nowhere to go.
TEST_F(PigeonCatchTest, ACorneredPigeonGivesTheWrongSound)
{
    // Two moves are needed to make (0, 2) the previous hex. It is also the only free neighbour of
    // (0, 3), as (1, 2) is blocked, and a click on it rules out even the way back.
    start([](Model& entered) {
        entered.movePigeon({0, 2});
        entered.movePigeon({0, 3});
    });
    click(centre(0, 2));
    EXPECT_NE(active<ActiveStates::Idle>(*game_), nullptr);
    EXPECT_EQ(model().getPigeonPos(), HexCoords(0, 3));
    EXPECT_EQ(MinigameTest::timesPlaying(*game_, wrongSound), 1u);
}

// From (1, 1) a click on (2, 2) leaves (0, 1), (0, 2) and (1, 0); draws of 0
// take the last. Facing right, the counter-clockwise hop faces the way
// left: no turn, a slide until the hop's 10 units end on the target, then
// the hop's own turn of -30 degrees.
TEST_F(PigeonCatchTest, AMoveTurnsSlidesHopsAndCommits)
{
    start();
    drawAlways(0);
    click(centre(2, 2));
    auto* running = active<ActiveStates::Running>(*game_);
    ASSERT_NE(running, nullptr);
    // The second draw of the flight is 0 % 2 = 0, which goes with the first move sound; draws of 1
    // give the second.
    EXPECT_EQ(MinigameTest::timesPlaying(*game_, move1Sound), 1u);
    // The directions are normalised the fast way: the turn is near 0, not 0.
    const float newAngle = running->getNewAngle();
    // Headings are kept from 0 up to a full turn, so -30 degrees appears as 330, about 5.76
    // radians.
    EXPECT_NEAR(newAngle, 2 * pi - pi / 6, 0.1);

    // Meanwhile the cursor rests, clicks are ignored and the hint answers
    // from the hex before the move.
    std::optional<CrcString> cursor;
    game_->root().getFsm().processEvent(LocationEvents::UpdateCursor(centre(2, 2).x, centre(2, 2).y, &cursor));
    EXPECT_EQ(cursor ? cursor->text : "", "idle");
    // Starts with a value so that the reset by the running state can be noticed.
    std::optional<CrcString> tooltip = CrcString("hex");
    std::string text;
    game_->root().getFsm().processEvent(
        LocationEvents::UpdateCursorTooltip(centre(2, 2).x, centre(2, 2).y, &tooltip, &text));
    EXPECT_EQ(tooltip, std::nullopt);
    EXPECT_EQ(text, "_pz25_");
    click(centre(1, 1));
    Harness::post(*game_, HudEvents::HintRequested());
    frames();
    // The hint is (2, 2): a click there leaves hexes 1, 2 and 1 steps from the cage, a mean of
    // 4/3. The next best, (2, 1), leaves hexes 1 and 2 steps away, a mean of 1.5.
    EXPECT_EQ(HudProbe::hintsSeen(), (Strings{"PlayHintVfx 0 at 300,288", "NotifyHintUsed"}));
    for (int i = 0; i < 20 && !running->isAnimating(); ++i)
        frames();
    ASSERT_TRUE(running->isAnimating());
    // The slide stops at 225 + 10 = 235, where a hop of 10 to the left ends on the centre of (1,
    // 0).
    EXPECT_EQ(pigeonAt(), Spot(centre(1, 0).x + 10, centre(1, 0).y));
    EXPECT_EQ(puzzle().getPigeonNode()->getAlphaBase(), 0.0f);
    EXPECT_TRUE(puzzle().getCcwAnimNodes()[0]->isVisible());
    // The model must not move before the hop has ended.
    EXPECT_EQ(model().getPigeonPos(), HexCoords(1, 1));

    runMove();
    EXPECT_EQ(model().getPigeonPos(), HexCoords(1, 0));
    EXPECT_EQ(model().getPrevPigeonPos(), HexCoords(1, 1));
    // Compared exactly: the value is worked out before the move starts and handed to the model
    // unchanged.
    EXPECT_EQ(model().getPigeonAngle(), newAngle);
    EXPECT_EQ(pigeonAt(), spot(centre(1, 0)));
    EXPECT_EQ(puzzle().getPigeonNode()->getAlphaBase(), 1.0f);
    EXPECT_FALSE(puzzle().getCcwAnimNodes()[0]->isVisible());
    EXPECT_NE(active<ActiveStates::Idle>(*game_), nullptr);
}

// Draws of 1 take the first candidate: the cage, from (1, 0) clicked at (2, 1).
TEST_F(PigeonCatchTest, TwoClicksDriveThePigeonIntoTheCage)
{
    start();
    drawAlways(0);
    click(centre(2, 2));
    runMove();
    ASSERT_EQ(model().getPigeonPos(), HexCoords(1, 0));
    drawAlways(1);
    // Of the neighbours of (1, 0), (1, 1) is the previous hex, (2, 1) the clicked one and (2, 0)
    // lies beside the click. That leaves the cage and (0, 1).
    click(centre(2, 1));
    EXPECT_EQ(MinigameTest::timesPlaying(*game_, move2Sound), 1u);
    runMove();
    EXPECT_TRUE(model().isSolved());
    EXPECT_GE(model().getPigeonAngle(), 0.0f);
    EXPECT_LT(model().getPigeonAngle(), 2 * pi);
    EXPECT_NE(active<SolvedIdle>(*game_), nullptr);
    EXPECT_EQ(MinigameTest::timesPlaying(*game_, winSound), 1u);
    EXPECT_EQ(pigeonAt(), spot(centre(0, 0)));
    // Drops what the earlier steps recorded, so that only the answer to the next request is
    // compared.
    HudProbe::seen().clear();
    Harness::post(*game_, HudEvents::HintRequested());
    frames(10);
    EXPECT_EQ(HudProbe::hintsSeen(), Strings{"NotifyHintUnavailable"});
    // The configured idle time of 0.5 after solving has passed within these frames.
    EXPECT_NE(active<Solved>(*game_), nullptr);
    EXPECT_TRUE(model().isFinished());
}

// The pigeon never flies back to the hex it just left: the player sees it marked.
TEST_F(PigeonCatchTest, TheHexThePigeonLeftIsMarkedUntilItIsCaged)
{
    start();
    // The same node is watched throughout, hence a reference taken before the first move.
    SceneObject2d& mark = *puzzle().getLeftHexNode();
    EXPECT_FALSE(mark.isVisible()) << "no move made yet";
    drawAlways(0);
    click(centre(2, 2));
    runMove();
    ASSERT_EQ(model().getPigeonPos(), HexCoords(1, 0));
    EXPECT_TRUE(mark.isVisible());
    EXPECT_EQ(Spot(int(mark.getPosition().x), int(mark.getPosition().y)), spot(centre(1, 1)));
    // The depth it has in the scene: placing the mark changes only x and y.
    EXPECT_EQ(mark.getPosition().z, 3.0f);
    drawAlways(1);
    click(centre(2, 1));
    runMove();
    ASSERT_TRUE(model().isSolved());
    EXPECT_FALSE(mark.isVisible()) << "the caged pigeon leaves no way back to show";
}

TEST_F(PigeonCatchTest, SkipPutsThePigeonIntoTheCage)
{
    start();
    Harness::post(*game_, GameEvents::SkipMinigame());
    frames(2);
    EXPECT_NE(active<SolvedIdle>(*game_), nullptr);
    EXPECT_EQ(pigeonAt(), spot(centre(0, 0)));
    // A skip is an ordinary move for the model, so the start hex becomes the previous one.
    EXPECT_EQ(model().getPrevPigeonPos(), HexCoords(1, 1));
    // The configuration gives 90 degrees and the model keeps radians.
    EXPECT_NEAR(model().getPigeonAngle(), pi / 2, 1e-5);
    // Two frames reach SolvedIdle; the idle time has to run out before Solved follows.
    frames(10);
    EXPECT_NE(active<Solved>(*game_), nullptr);
}

// Without move animations nothing could end a move: it is made at once. A
// hint pointing at a hex without a mask is logged and not spent.
TEST_F(PigeonCatchTest, WithoutAnimationsOrMasksTheGameGoesOn)
{
    start({}, bareData());
    EXPECT_TRUE(game_->log().contains("no 2d objects found with name \"pigeon_anim_ccw\""));
    Harness::post(*game_, HudEvents::HintRequested());
    frames();
    // The best click is (2, 2), the very hex whose mask this scene lacks, so neither the effect
    // nor the use of a hint is reported.
    EXPECT_EQ(HudProbe::hintsSeen(), Strings{});
    EXPECT_TRUE(game_->log().contains("can't show hint - cell (2,2) not found"));
    // (2, 1) and (2, 2) are left; draws of 1 take the first.
    drawAlways(1);
    // (0, 1) lies beside both (0, 2) and (1, 0), so the click rules out all three.
    click(centre(0, 1));
    frames(2);
    EXPECT_NE(active<ActiveStates::Idle>(*game_), nullptr);
    EXPECT_EQ(model().getPigeonPos(), HexCoords(2, 1));
    // Running gave up before touching the node, so this shows that the pigeon is placed from the
    // model after the move.
    EXPECT_EQ(pigeonAt(), spot(centre(2, 1)));
}
}
