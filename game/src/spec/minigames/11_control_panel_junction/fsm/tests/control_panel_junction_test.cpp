// The gear train played in a fixture section of the running game.
#include "game/src/spec/minigames/11_control_panel_junction/fsm/fsm_pz11.h"
#include "game/src/spec/minigames/11_control_panel_junction/fsm/fsm_pz11_states.h"
#include "game/src/spec/minigames/11_control_panel_junction/gamecore/gamecore_pz11.h"
#include "game/src/spec/minigames/11_control_panel_junction/gamecore/tests/gear_texts.h"

#include "game/src/fsm/game_base.h"
#include "game/src/fsm/game_events.h"
#include "game/src/fsm/location/puzzles/tests/attic_safe.h"
#include "game/src/fsm/location/puzzles/tests/fixture_play.h"
#include "game/src/fsm/location/tests/location_play.h"
#include "game/src/helpers/particle_set_component.h"

#include "engine/internals/animation/animation_inst.h"
#include "engine/internals/engine/scene2d.h"
#include "engine/internals/engine/scene_object2d.h"
#include "game/src/gamecore/explore.h"
#include "game/src/gamecore/explore_object.h"
#include "game/src/gamecore/location_base.h"
#include "game/src/gamecore/model.h"
#include "game/src/gamecore/section.h"
#include "game/src/spec/root.h"
#include "game/src/spec/spec_fsm_config.h"

#include <gtest/gtest.h>

#include <cmath>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace ControlPanelJunctionStateTests
{
using namespace FsmStates::LocationStates::Puzzles::ControlPanelJunction;
using Gamecore::Puzzles::ControlPanelJunction::Model;
using GearTexts::gear;
using LocationPlay::active;
using LocationPlay::frame;
using MinigameTest::HudProbe;
using MinigameTest::Point;
using Strings = std::vector<std::string>;

const std::string soundFolder = "/sound/sfx/minigames/fixture/";
const std::string pickSound = soundFolder + "pick";
const std::string putSound = soundFolder + "put";
const std::string blockedSound = soundFolder + "blocked";
const std::string winSound = soundFolder + "win";
const std::string fewGears = soundFolder + "gears_few";
const std::string manyGears = soundFolder + "gears_many";
const char* const finishMark = "gears on_finish ran";
const std::string blockedText = "ShowReactiveTooltip game/gears/blocked";

// Begin (200, 300) and end (500, 300) with pegs 0 and 1 between them, where
// the free gears 2 and 3 (on pegs 2 and 3) belong. Fixed gear 4 on peg 4
// meshes whatever stands on peg 0 and drives gear 5 by the belt. Peg 6 lies
// too near the begin gear; peg 7 is free ground.
std::string gearsConfig(float idleTime)
{
    const std::string common =
        "<scripts><on_enter src=''/><on_exit src=''/><on_finish src='on_finish.lua'/><on_help src=''/></scripts>"
        "<skip allow_after_seconds='10'/><after_solved_idle_time value='" +
        std::to_string(idleTime) + "'/><extra_resource_dependencies><dir src='" + soundFolder +
        "'/></extra_resource_dependencies>";
    return GearTexts::config(
        GearTexts::pegs(
            {{300, 300}, {400, 300}, {300, 500}, {400, 500}, {300, 200}, {100, 600}, {200, 380}, {600, 600}}, 10.0f,
            {0, 0}),
        {gear(0, "begin", 100, 90), gear(1, "end", 100, 90), gear(2, "free", 100, 90, " start='2'"),
         gear(3, "free", 100, 90, " start='3'"), gear(4, "fixed", 100, 90, " start='4' connected='5'"),
         gear(5, "fixed", 100, 90, " start='5' connected='4'")},
        GearTexts::solutionPair(2, 0) + GearTexts::solutionPair(3, 1), {500, 300}, 1.0f,
        "<sound min_num_gears='1' src='" + fewGears + "'/><sound min_num_gears='3' src='" + manyGears + "'/>",
        {200, 300}, {0, 0}, common,
        "<pick src='" + pickSound + "'/><put src='" + putSound + "'/><blocked src='" + blockedSound + "'/><win src='" +
            winSound + "'/>");
}

std::string node(const std::string& name, int size, float z, const std::string& extra = "")
{
    return "<object2d name='" + name + "'><texture src='/scenes/attic/attic_back.png'/><size width='" +
           std::to_string(size) + "' height='" + std::to_string(size) + "'/><pivot x='" + std::to_string(size / 2) +
           "' y='" + std::to_string(size / 2) +
           "'/>"
           "<position x='0' y='0' z='" +
           std::to_string(z) + "'/>" + extra + "</object2d>";
}

// A mark near gear 2's rim, off the middle the pointer clicks.
const std::string toothMark = "<children><object2d name='tooth_mark'><texture src='/scenes/attic/attic_back.png'/>"
                              "<size width='6' height='6'/><position x='20' y='20' z='-1'/></object2d></children>";

std::string gearsScene()
{
    std::string scene = "<scene><object2d name='background'><texture src='/scenes/attic/attic_back.png'/>"
                        "<size width='1024' height='768'/><position x='0' y='0' z='50'/></object2d>";
    for (int k = 0; k < 8; ++k)
        scene += node("peg_0" + std::to_string(k), 20, 30);
    scene += node("peg_42", 20, 30);
    for (int g = 0; g < 6; ++g)
        scene += node("gear_0" + std::to_string(g), 60, 0,
                      "<animation src='/minigames/fixture/turn.animset' autoplay='0'/>" +
                          std::string(g == 2 ? toothMark : ""));
    scene += node("belt", 40, -5, "<animation src='/minigames/fixture/belt.animset'/>");
    scene += node("fx_light", 10, -5);
    return scene + "</scene>";
}

MinigameTest::FixtureMinigame fixture(float idleTime)
{
    MinigameTest::FixtureMinigame gears{"control_panel_junction", gearsConfig(idleTime), gearsScene(), {}};
    gears.files["minigames/fixture/on_finish.lua"] = std::string("error(\"") + finishMark + "\")\n";
    gears.files["minigames/fixture/turn.animset"] =
        "<animation_set looped='0'><animation applier='rotationZ' priority='0' weight='1' start='0' looped='0' "
        "type='keys'><keys type='float'><float><key time='0'>0</key><key time='1'>360</key></float></keys>"
        "</animation></animation_set>";
    gears.files["minigames/fixture/belt.animset"] =
        "<animation_set looped='0'><animation applier='alpha' priority='0' weight='1' start='0' looped='0' "
        "type='keys'><keys type='float'><float><key time='0'>1</key><key time='10'>1</key></float></keys>"
        "</animation></animation_set>";
    for (const std::string& name : {pickSound, putSound, blockedSound, winSound, fewGears, manyGears})
        gears.files[name.substr(1) + ".ogg"] = MinigameTest::secondsLongSound();
    return gears;
}

const MinigameTest::FixtureMinigameData& gearsData()
{
    static const MinigameTest::FixtureMinigameData data(fixture(0.5f));
    return data;
}

const MinigameTest::FixtureMinigameData& noPauseData()
{
    static const MinigameTest::FixtureMinigameData data(fixture(0.0f));
    return data;
}

class ControlPanelJunctionTest : public MinigameTest::FixturePlay<Puzzle, Model>
{
protected:
    void start(const std::function<void(Model&)>& setUp = {},
               const MinigameTest::FixtureMinigameData& data = gearsData())
    {
        FixturePlay::start(data, setUp);
    }

    SceneObject2d* named(const std::string& name) const
    {
        SceneNode* found = puzzle().getSection()->getScene()->getWorld().findNode(CrcString(name));
        return found ? found->asObject2d() : nullptr;
    }
    SceneObject2d* peg(int k) const { return named("peg_0" + std::to_string(k)); }
    SceneObject2d* gearNode(int g) const { return puzzle().getGearNode(std::uint32_t(g)); }

    // The game's own input events, on an object the pointer could not reach
    // under a gear; each followed by a frame.
    std::string cursorOver(SceneObject2d* object)
    {
        std::optional<CrcString> cursor = CrcString("idle");
        game_->root().getFsm().processEvent(MinigameEvents::Obj2dUpdateCursor(object, 0, 0, &cursor));
        return cursor ? cursor->text : "";
    }
    void clickOn(SceneObject2d* object)
    {
        Harness::post(*game_, MinigameEvents::Obj2dClick(object, 0, 0));
        frames();
    }
    Point at(int g) const
    {
        const Vector3& p = gearNode(g)->getPosition();
        return {int(p.x), int(p.y)};
    }
    std::size_t playing(const std::string& name) const { return MinigameTest::timesPlaying(*game_, name); }
};

// Gears at their pegs, ordered in depth by x (left farthest); pegs moved to
// theirs; belt and light hidden; the loop of one turning gear plays.
TEST_F(ControlPanelJunctionTest, EnteringSetsTheGearsUpFromTheModel)
{
    start();
    EXPECT_NE(active<Active>(*game_), nullptr);
    const struct
    {
        int gear;
        Vector3 position;
    } expected[] = {{5, {100, 600, 5}}, {0, {200, 300, 4}}, {2, {300, 500, 3}},
                    {4, {300, 200, 2}}, {3, {400, 500, 1}}, {1, {500, 300, 0}}};
    for (const auto& e : expected)
        EXPECT_EQ(gearNode(e.gear)->getPosition(), e.position) << "gear " << e.gear;
    EXPECT_EQ(peg(6)->getPosition(), Vector3(200, 380, 30));
    EXPECT_FALSE(puzzle().getBeltNode()->isVisible());
    EXPECT_FALSE(puzzle().getLightNode()->isVisible()) << "the laboratory's power is off";
    EXPECT_EQ(playing(fewGears), 1u);
    EXPECT_EQ(playing(manyGears), 0u);
    // The begin gear turns on screen: 9 of its 12 frames in a tenth of a
    // second, its one-turn animation held at the same share.
    const float before = model().getGearFrame(0);
    frames();
    const float after = std::fmod(before + 9.0f, 12.0f);
    EXPECT_NEAR(model().getGearFrame(0), after, 0.01f);
    EXPECT_NEAR(gearNode(0)->getAnimationController().getSlots()[0]->instance->getTime(), after / 12.0f, 0.01f);
}

// What the cursor shows over each kind of object, holding a gear or not.
TEST_F(ControlPanelJunctionTest, CursorBySituation)
{
    start();
    const struct
    {
        const char* name;
        bool holding;
        std::string object;
        std::string cursor;
    } cases[] = {
        {"a free gear", false, "gear_02", "interact"},
        {"the peg of a free gear", false, "peg_02", "interact"},
        {"a fixed gear", false, "gear_04", "idle"},
        {"the peg of a fixed gear", false, "peg_04", "idle"},
        {"the begin gear", false, "gear_00", "idle"},
        {"an empty peg", false, "peg_00", "idle"},
        {"an empty peg, holding", true, "peg_00", "use"},
        {"its own peg, holding", true, "peg_02", "use"},
        {"another gear's peg, holding", true, "peg_03", "holding"},
        {"another gear, holding", true, "gear_03", "holding"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        if (c.holding != puzzle().getTakenGear().has_value())
            clickOn(gearNode(2));
        EXPECT_EQ(cursorOver(named(c.object)), c.cursor);
    }
    EXPECT_EQ(cursorOver(named("background")), "holding");
    EXPECT_EQ(cursorOver(named("peg_42")), "holding") << "a peg beyond the list is no peg";
    // By the pointer: over gear 3 while holding gear 2, and over the free peg 7.
    moveTo(at(3));
    std::optional<CrcString> cursor;
    game_->root().getFsm().processEvent(LocationEvents::UpdateCursor(at(3).x, at(3).y, &cursor));
    EXPECT_EQ(cursor->text, "holding");
}

// A press on a free gear, or on its peg, is claimed as a drag so that it
// stays a click; nothing else is, and nothing while a gear is held.
TEST_F(ControlPanelJunctionTest, DragClaimsBySituation)
{
    start();
    const struct
    {
        const char* name;
        bool holding;
        std::string object;
        bool claimed;
    } cases[] = {
        {"a free gear", false, "gear_02", true},          {"the peg of a free gear", false, "peg_02", true},
        {"a fixed gear", false, "gear_04", false},        {"an empty peg", false, "peg_00", false},
        {"a free gear, holding", true, "gear_03", false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        if (c.holding != puzzle().getTakenGear().has_value())
            clickOn(gearNode(2));
        bool accepted = false;
        const FsmEvents::DragAndDrop offer(0, 0, &accepted);
        const LocationEvents::DragAndDrop drag(0, 0, &offer);
        game_->root().getFsm().processEvent(MinigameEvents::Obj2dDragAndDrop(named(c.object), 0, 0, &drag));
        EXPECT_EQ(accepted, c.claimed);
        EXPECT_EQ(puzzle().getTakenGear().has_value(), c.holding) << "a drag moves nothing";
    }
}

// Clicks in each situation: what is held after it, where gear 2 stands, and
// whether the refusal is heard and shown.
TEST_F(ControlPanelJunctionTest, ClicksBySituation)
{
    start();
    const struct
    {
        const char* name;
        bool holding;
        std::string object;
        std::optional<std::uint32_t> heldAfter;
        std::uint32_t gear2Peg;
        bool refused;
    } cases[] = {
        {"a free gear", false, "gear_02", 2u, 2, false},
        {"the peg of a free gear", false, "peg_02", 2u, 2, false},
        {"a fixed gear", false, "gear_04", std::nullopt, 2, false},
        {"the peg of a fixed gear", false, "peg_04", std::nullopt, 2, false},
        {"a peg beyond the list", false, "peg_42", std::nullopt, 2, false},
        {"another gear's peg, holding", true, "peg_03", 2u, 2, false},
        {"its own peg, holding", true, "peg_02", std::nullopt, 2, false},
        {"a peg too near the begin gear, holding", true, "peg_06", 2u, 2, true},
        {"the background, holding", true, "background", std::nullopt, 2, false},
        {"a peg beyond the list, holding", true, "peg_42", std::nullopt, 2, false},
        {"a free peg, holding", true, "peg_07", std::nullopt, 7, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        if (c.holding)
        {
            clickOn(gearNode(2));
            ASSERT_EQ(puzzle().getTakenGear(), 2u);
        }
        HudProbe::seen().clear();
        const std::size_t refusals = playing(blockedSound);
        clickOn(named(c.object));
        EXPECT_EQ(puzzle().getTakenGear(), c.heldAfter);
        EXPECT_EQ(model().getGearPositionIndex(2), c.gear2Peg);
        EXPECT_EQ(playing(blockedSound), refusals + (c.refused ? 1 : 0));
        EXPECT_EQ(HudProbe::timesSeen(blockedText), c.refused ? 1u : 0u);
        if (puzzle().getTakenGear())
            clickOn(named("background"));
        ASSERT_NE(active<Active>(*game_), nullptr);
    }
    EXPECT_TRUE(game_->log().hasFailedCheck("(index >= 0) && (uint(index) < cfg.getNumPegs())"));
}

// Taken, a gear is raised and lets the pointer through, its marks hidden; put
// back, all is as it was.
TEST_F(ControlPanelJunctionTest, ATakenGearFollowsThePointerAndARightClickPutsItBack)
{
    start();
    SceneObject2d& taken = *gearNode(2);
    SceneObject2d& mark = *named("tooth_mark");
    click(at(2));
    ASSERT_EQ(puzzle().getTakenGear(), 2u);
    EXPECT_EQ(playing(pickSound), 1u);
    EXPECT_FALSE(taken.isPickable());
    EXPECT_FALSE(mark.isVisible());
    moveTo({650, 150});
    frames();
    EXPECT_EQ(taken.getPosition(), Vector3(650, 150, -7));
    // A right click where nothing is.
    game_->pushButton(true, SDL_BUTTON_RIGHT, 650, 150);
    game_->pushButton(false, SDL_BUTTON_RIGHT, 650, 150);
    frames();
    EXPECT_EQ(puzzle().getTakenGear(), std::nullopt);
    EXPECT_EQ(taken.getPosition(), Vector3(300, 500, 3));
    EXPECT_TRUE(taken.isPickable());
    EXPECT_TRUE(mark.isVisible());
    EXPECT_EQ(playing(putSound), 1u);
    // Without a gear a right click does nothing.
    game_->pushButton(true, SDL_BUTTON_RIGHT, at(2).x, at(2).y);
    game_->pushButton(false, SDL_BUTTON_RIGHT, at(2).x, at(2).y);
    frames();
    EXPECT_EQ(puzzle().getTakenGear(), std::nullopt);
    EXPECT_EQ(playing(putSound), 1u);
}

// Gear 2 on peg 0 drives gear 4 and, by the belt, gear 5: the belt shows in
// that frame with its own animation 1.6 seconds on, the loop changes to the
// one for three gears; taking gear 2 stops them all again.
TEST_F(ControlPanelJunctionTest, ThePlacedGearDrivesTheBeltAndChangesTheLoop)
{
    start();
    SceneObject2d& belt = *puzzle().getBeltNode();
    const auto beltTime = [&belt] { return belt.getAnimationController().getSlots()[0]->instance->getTime(); };
    const auto loop = [this] { return game_->root().getSfxName(*puzzle().getGearsSoundId()); };
    EXPECT_EQ(loop(), fewGears);
    click(at(2));
    click({300, 300});
    ASSERT_EQ(model().getGearPositionIndex(2), 0u);
    EXPECT_EQ(loop(), manyGears);
    EXPECT_FALSE(belt.isVisible()) << "not before the gears have turned";
    const float before = beltTime();
    frames();
    EXPECT_TRUE(belt.isVisible());
    EXPECT_NEAR(beltTime(), before + 1.6f + frame, 0.01f);
    frames(3);
    EXPECT_EQ(playing(fewGears), 0u) << "faded out";
    const float gear5 = model().getGearFrame(5);
    frames();
    EXPECT_NE(model().getGearFrame(5), gear5);

    click(at(2));
    ASSERT_EQ(puzzle().getTakenGear(), 2u);
    EXPECT_EQ(loop(), fewGears) << "changed at once";
    frames();
    EXPECT_FALSE(belt.isVisible());
    const float stopped = model().getGearFrame(5);
    frames(3);
    EXPECT_EQ(model().getGearFrame(5), stopped);
}

// Gears 2 and 3 put where they belong by clicks: the second completes the
// train, and the same frame passes Init into the pause after solving.
TEST_F(ControlPanelJunctionTest, CompletingTheTrainSolvesWithSoundAndSparks)
{
    start();
    click(at(2));
    click({300, 300});
    EXPECT_FALSE(model().isSolved());
    click(at(3));
    click({400, 300});
    EXPECT_TRUE(model().isSolved());
    ASSERT_NE(active<SolvedIdle>(*game_), nullptr);
    EXPECT_EQ(playing(winSound), 1u);
    std::vector<SceneNode*> nodes;
    puzzle().getSection()->getScene()->getWorld().collectSubtree(nodes);
    bool sparks = false;
    for (SceneNode* spawned : nodes)
        for (SceneNodeComponent* component : spawned->getComponents())
            sparks |= dynamic_cast<ParticleSetComponent*>(component) && spawned->getPosition() == Vector3(0, 0, -20);
    EXPECT_TRUE(sparks);
    // The pause is half a second.
    frames(4);
    EXPECT_NE(active<SolvedIdle>(*game_), nullptr);
    frames(2);
    EXPECT_NE(active<Solved>(*game_), nullptr);
    EXPECT_EQ(game_->log().count(finishMark), 1u);
    // The train keeps turning.
    const float end = model().getGearFrame(1);
    frames();
    EXPECT_NE(model().getGearFrame(1), end);
}

// A skip sets the solution and enters the puzzle anew, which finds it solved.
TEST_F(ControlPanelJunctionTest, ASkipReachesSolved)
{
    start();
    click(at(3));
    Harness::post(*game_, GameEvents::SkipMinigame());
    frames(2);
    EXPECT_NE(active<SolvedIdle>(*game_), nullptr);
    EXPECT_EQ(puzzle().getTakenGear(), std::nullopt);
    EXPECT_EQ(model().getGearPositionIndex(2), 0u);
    EXPECT_EQ(model().getGearPositionIndex(3), 1u);
    EXPECT_EQ(gearNode(3)->getPosition(), Vector3(400, 300, 1));
    frames(6);
    EXPECT_NE(active<Solved>(*game_), nullptr);
    EXPECT_EQ(game_->log().count(finishMark), 1u);
}

// With no pause after solving the game still finishes, and lets the player leave.
TEST_F(ControlPanelJunctionTest, WithoutAPauseTheSolvedGameFinishesAtOnce)
{
    start({}, noPauseData());
    Harness::post(*game_, GameEvents::SkipMinigame());
    frames(3);
    EXPECT_NE(active<Solved>(*game_), nullptr);
    EXPECT_TRUE(model().isFinished());
}

// The first flight goes to a gear that must move, the second on to where one
// of its size belongs; a second request before the first flight lands gets
// the next id, and a notice of no hint is ignored.
TEST_F(ControlPanelJunctionTest, TheHintFliesToAGearAndOnToItsPeg)
{
    start();
    Harness::post(*game_, HudEvents::HintRequested());
    Harness::post(*game_, HudEvents::HintRequested());
    frames();
    EXPECT_EQ(HudProbe::hintsSeen(),
              (Strings{"PlayHintVfx 0 at 300,500", "NotifyHintUsed", "PlayHintVfx 1 at 300,500", "NotifyHintUsed"}));
    const float flight = static_cast<FsmStates::Root&>(game_->root()).getSpecConfig().hintsVfx_.moveTime;
    HudProbe::seen().clear();
    puzzle().onHintVfxFlyFinished(7);
    frames(int(std::ceil(flight / frame)) + 2);
    EXPECT_EQ(HudProbe::hintsSeen(), (Strings{"PlayHintVfx 0 at 300,300", "PlayHintVfx 0 at 300,300"}));

    Harness::post(*game_, GameEvents::SkipMinigame());
    frames(2);
    HudProbe::seen().clear();
    Harness::post(*game_, HudEvents::HintRequested());
    frames();
    EXPECT_EQ(HudProbe::hintsSeen(), Strings{"NotifyHintUnavailable"});
}

// A record that holds gear 3 on peg 0 already: entering fits its teeth to
// the begin gear's, which does not move.
TEST_F(ControlPanelJunctionTest, EnteringFitsTheTeethOfMeshingGears)
{
    start([](Model& saved) {
        saved.setGearPositionIndex(3, 0);
        saved.setGearFrame(0, 0.0f);
        saved.setGearFrame(3, 0.0f);
    });
    EXPECT_EQ(model().getGearFrame(0), 0.0f);
    EXPECT_NE(model().getGearFrame(3), 0.0f);
}

// The lamp over the panel shows the laboratory's power as it was on entry.
TEST_F(ControlPanelJunctionTest, TheLightFollowsTheLaboratorysLever)
{
    start([](Model& entered) {
        Gamecore::LocationBase* lab = entered.getOwner().getLocation("13_main_room_3");
        ASSERT_NE(lab, nullptr);
        Gamecore::Sections::ExploreObject* lever = lab->getMainSection()->getExplore()->getObject("control_panel_fx");
        ASSERT_NE(lever, nullptr);
        ASSERT_TRUE(lever->gotoState("on"));
    });
    EXPECT_TRUE(puzzle().getLightNode()->isVisible());
    Gamecore::Sections::ExploreObject& lever = *puzzle()
                                                    .getGame()
                                                    .getModel()
                                                    .getLocation("13_main_room_3")
                                                    ->getMainSection()
                                                    ->getExplore()
                                                    ->getObject("control_panel_fx");
    ASSERT_TRUE(lever.gotoState("off"));
    Harness::post(*game_, PuzzleEvents::Reinit());
    frames();
    EXPECT_FALSE(puzzle().getLightNode()->isVisible());
}
}
