// The pigeons' nest played in a fixture section of the running game: three
// branches A ("a"), B ("b", "shared") and C ("c1", "c2", "shared"), taken
// away as C, B, A, and the post stamp under them.
#include "game/src/spec/minigames/22_pigeons_nest/fsm/fsm_pz22.h"
#include "game/src/spec/minigames/22_pigeons_nest/gamecore/gamecore_pz22.h"

#include "game/src/fsm/game_events.h"
#include "game/src/fsm/location/puzzles/tests/attic_safe.h"
#include "game/src/fsm/location/puzzles/tests/fixture_play.h"
#include "game/src/fsm/location/tests/location_play.h"

#include "engine/internals/engine/animation_set_man.h"
#include "engine/internals/engine/scene_object2d.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace PigeonsNestTests
{
using namespace FsmStates::LocationStates::Puzzles::PigeonsNest;
using Gamecore::Puzzles::PigeonsNest::Model;
using LocationPlay::active;
using MinigameTest::HudProbe;
using MinigameTest::Point;
using Strings = std::vector<std::string>;

const char* const finishMark = "nest on_finish ran";
const char* const rightSound = "/sound/sfx/minigames/pz22_pigeons_nest/sfx_branch_right";
const char* const wrongSound = "/sound/sfx/minigames/pz22_pigeons_nest/sfx_branch_wrong";
const char* const winSound = "/sound/sfx/minigames/pz22_pigeons_nest/sfx_branch_win";
const std::string movePath = "/minigames/pz22_pigeons_nest/resources/move";
const std::string shakePath = "/minigames/pz22_pigeons_nest/resources/shake";

const std::string branches = "<branch nodes='a'/><branch nodes='b;shared'/><branch nodes='c1;c2;shared'/>";

std::string nestConfig(const std::string& ownPart = "<branches>" + branches + "</branches>")
{
    return "<config><scripts><on_enter src=''/><on_exit src=''/><on_finish src='on_finish.lua'/><on_help src=''/>"
           "</scripts><skip allow_after_seconds='10'/><after_solved_idle_time value='0.5'/>"
           "<extra_resource_dependencies><dir src='/sound/sfx/minigames/pz22_pigeons_nest'/>"
           "</extra_resource_dependencies>" +
           ownPart + "</config>";
}

std::string twig(const std::string& name, const char* look, int x, int y)
{
    return "<object2d name='" + name + "'><texture src='/minigames/pz22_pigeons_nest/resources/twig_" + look +
           ".png'/><position x='" + std::to_string(x) + "' y='" + std::to_string(y) + "' z='-2'/></object2d>";
}

const std::string stamp = "<object2d name='post_stamp'><texture src='/minigames/pz22_pigeons_nest/resources/"
                          "post_stamp.png'/><pivot x='40' y='50'/><position x='500' y='650' z='-1'/></object2d>";

std::string nestScene(const std::string& without = "")
{
    std::string scene = "<scene>" + twig("a", "horizontal", 100, 100) + twig("b", "horizontal", 100, 200) +
                        twig("c1", "horizontal", 100, 300) + twig("c2", "vertical", 600, 100) +
                        twig("shared", "vertical", 800, 100) + twig("stray", "horizontal", 100, 500) + stamp +
                        "</scene>";
    if (!without.empty())
    {
        const std::size_t at = scene.find("<object2d name='" + without + "'");
        scene.erase(at, scene.find("</object2d>", at) + 11 - at);
    }
    return scene;
}

MinigameTest::FixtureMinigame fixture(const std::string& scene)
{
    MinigameTest::FixtureMinigame nest{
        registryId,
        nestConfig(),
        scene,
        {{"minigames/fixture/on_finish.lua", std::string("error(\"") + finishMark + "\")\n"}}};
    // Long enough to be heard when a test looks.
    for (const char* sound : {rightSound, wrongSound, winSound})
        nest.files[std::string(sound).substr(1) + ".ogg"] = MinigameTest::secondsLongSound();
    return nest;
}

const MinigameTest::FixtureMinigameData& nestData()
{
    static const MinigameTest::FixtureMinigameData data(fixture(nestScene()));
    return data;
}

const Point a{250, 113};
const Point b{250, 213};
const Point shared{813, 230};
const Point stray{250, 513};
const Point postStamp{500, 650};

class PigeonsNestTest : public MinigameTest::FixturePlay<Puzzle, Model>
{
protected:
    void start(const std::function<void(Model&)>& setUp = {},
               const MinigameTest::FixtureMinigameData& data = nestData())
    {
        FixturePlay::start(data, setUp);
    }

    // The node of that name among the branches' nodes.
    SceneObject2d& node(const std::string& name) const
    {
        for (const auto& list : puzzle().getBranchNodes())
            for (SceneObject2d* object : list)
                if (object->getName().text == name)
                    return *object;
        ADD_FAILURE() << name << " is no branch's node";
        return *puzzle().getBranchNodes().at(0).at(0);
    }

    // The node's instance of a set of the game's folder ("shake", "move2").
    static const AnimationSetInst<SceneNode>& animation(SceneObject2d& object, const std::string& path)
    {
        const AnimationSetMan::SetPtr set = AnimationSetMan::instance()->findAnimationSet(path);
        const auto* entry = set ? object.getAnimationController().findAnimationSet(set.get()) : nullptr;
        EXPECT_NE(entry, nullptr) << object.getName().text << " plays no " << path;
        return *entry->instance;
    }
    const AnimationSetInst<SceneNode>& move(const std::string& name, int branchNumber) const
    {
        return animation(node(name), movePath + std::to_string(branchNumber));
    }
    bool shaking(const std::string& name) const { return animation(node(name), shakePath).isPlaying(); }

    std::optional<CrcString> cursorAt(Point at)
    {
        std::optional<CrcString> cursor;
        game_->root().getFsm().processEvent(LocationEvents::UpdateCursor(at.x, at.y, &cursor));
        return cursor;
    }

    std::size_t playing(const char* sound) const { return MinigameTest::timesPlaying(*game_, sound); }
    std::size_t finishRuns() const { return game_->log().count(finishMark); }
};

// The order C, B, A: a wrong branch shakes with the wrong sound and stays; the
// shared twig counts for C while C is there; the stamp ends it.
TEST_F(PigeonsNestTest, BranchesGoFromTheLastAndTheStampEndsTheGame)
{
    start();
    ASSERT_NE(active<Idle>(*game_), nullptr);
    click(a);
    EXPECT_EQ(model().getProgress(), 0u);
    EXPECT_EQ(playing(wrongSound), 1u);
    EXPECT_TRUE(shaking("a"));
    EXPECT_FALSE(shaking("b"));
    click(b);
    EXPECT_EQ(playing(wrongSound), 2u);

    click(shared);
    EXPECT_EQ(model().getProgress(), 1u);
    EXPECT_EQ(playing(rightSound), 1u);
    EXPECT_TRUE(move("c1", 3).isPlaying());
    EXPECT_FALSE(move("b", 2).isPlaying());
    frames(2);
    ASSERT_NE(active<Idle>(*game_), nullptr) << "Init goes on to the next branch";
    // C is gone: neither its own twig nor the shared one is C's any more.
    EXPECT_EQ(puzzle().findBranch(&node("c1")), std::nullopt);
    EXPECT_EQ(puzzle().findBranch(&node("shared")), 1u);

    click(b);
    click(a);
    EXPECT_EQ(model().getProgress(), 3u);
    frames(2);
    ASSERT_NE(active<Stamp>(*game_), nullptr);
    EXPECT_FALSE(model().isSolved());
    click(stray);
    EXPECT_FALSE(model().isStamped());
    click(postStamp);
    EXPECT_TRUE(model().isSolved());
    EXPECT_FALSE(puzzle().getStampNode()->isVisible());
    ASSERT_TRUE(LocationPlay::stepUntil(
        *game_, [&] { return active<Solved>(*game_) != nullptr; }, 120));
    EXPECT_EQ(playing(winSound), 1u);
    EXPECT_EQ(finishRuns(), 1u);
    EXPECT_TRUE(model().isFinished());
    EXPECT_EQ(Harness::errors(*game_, finishMark), "");
}

TEST_F(PigeonsNestTest, OnlyRemainingBranchesAndTheWaitingStampTakeTheInteractCursor)
{
    start([](Model& m) { m.removeNextBranch(); });
    const CrcString interact("interact");
    EXPECT_EQ(cursorAt(a), interact);
    EXPECT_EQ(cursorAt(b), interact);
    EXPECT_NE(cursorAt(stray), interact);
    EXPECT_NE(cursorAt(postStamp), interact) << "not while branches lie on it";

    click(b);
    click(a);
    frames(2);
    ASSERT_NE(active<Stamp>(*game_), nullptr);
    EXPECT_EQ(cursorAt(postStamp), interact);
    EXPECT_NE(cursorAt(stray), interact);
}

// Idle shakes the branch to take next and spends the hint without a flight;
// Stamp flies the hint to the stamp.
TEST_F(PigeonsNestTest, AHintShakesTheNextBranchThenPointsAtTheStamp)
{
    start([](Model& m) { m.removeNextBranch(); });
    Harness::post(*game_, HudEvents::HintRequested());
    frames();
    EXPECT_EQ(HudProbe::hintsSeen(), Strings{"NotifyHintUsed"});
    EXPECT_TRUE(shaking("b"));
    EXPECT_TRUE(shaking("shared"));
    EXPECT_FALSE(shaking("a"));

    click(b);
    click(a);
    frames(2);
    HudProbe::seen().clear();
    Harness::post(*game_, HudEvents::HintRequested());
    frames();
    EXPECT_EQ(HudProbe::hintsSeen(), (Strings{"PlayHintVfx 0 at 500,650", "NotifyHintUsed"}));
}

// Entered from a save: removed branches stand at their end at once, the
// rest at their start; with every branch gone the stamp waits (also when it
// was taken, since that is not saved); a finished nest rests at once.
TEST_F(PigeonsNestTest, ASavedNestResumesWhereItsProgressStands)
{
    start([](Model& m) { m.removeNextBranch(); });
    ASSERT_NE(active<Idle>(*game_), nullptr);
    EXPECT_EQ(move("c2", 3).getTime(), move("c2", 3).getLength());
    EXPECT_EQ(move("b", 2).getTime(), 0.0f);
    EXPECT_TRUE(puzzle().getStampNode()->isVisible());

    start([](Model& m) {
        m.removeNextBranch();
        m.removeNextBranch();
        m.removeNextBranch();
    });
    EXPECT_NE(active<Stamp>(*game_), nullptr);
    EXPECT_TRUE(puzzle().getStampNode()->isVisible());

    // What a load of a finished nest leaves: the stamp is not saved.
    start([](Model& m) {
        m.removeNextBranch();
        m.removeNextBranch();
        m.removeNextBranch();
        m.setFinished(true);
    });
    EXPECT_NE(active<Solved>(*game_), nullptr);
    EXPECT_FALSE(model().isSolved());
    EXPECT_FALSE(puzzle().getStampNode()->isVisible()) << "a finished nest has given its stamp";
    frames(10);
    EXPECT_EQ(finishRuns(), 0u);
    EXPECT_EQ(playing(winSound), 0u);
}

// A branch taken while another still moves away leaves that one moving on
// from where it was.
TEST_F(PigeonsNestTest, TheSceneRefreshMovesOnlyTheBranchJustTaken)
{
    start();
    click(shared);
    frames(3);
    const float movedFor = move("c1", 3).getTime();
    ASSERT_GT(movedFor, 0.0f);
    ASSERT_LT(movedFor, move("c1", 3).getLength());
    click(b);
    EXPECT_GE(move("c1", 3).getTime(), movedFor);
    EXPECT_LT(move("b", 2).getTime(), movedFor);
    EXPECT_TRUE(move("b", 2).isPlaying());
}

// A skip takes every branch away, the stamp with them, and finishes once.
TEST_F(PigeonsNestTest, ASkipClearsTheNestFromIdleOrStamp)
{
    for (int removed : {1, 3})
    {
        SCOPED_TRACE(removed);
        start([&](Model& m) {
            for (int i = 0; i < removed; ++i)
                m.removeNextBranch();
        });
        Harness::post(*game_, GameEvents::SkipMinigame());
        frames();
        EXPECT_TRUE(model().isSolved());
        EXPECT_TRUE(move("a", 1).isPlaying());
        EXPECT_TRUE(move("b", 2).isPlaying());
        EXPECT_FALSE(puzzle().getStampNode()->isVisible());
        ASSERT_TRUE(LocationPlay::stepUntil(
            *game_, [&] { return active<Solved>(*game_) != nullptr; }, 120));
        EXPECT_EQ(finishRuns(), 1u);
    }
}

// A scene without the stamp: the branches still play, the stamp's step is left
// to the skip and its hint is the default answer. A scene missing a branch's
// twig ends setup there: the branches after it take no click.
TEST_F(PigeonsNestTest, AMissingNodeLeavesTheRestOfTheGameToTheSkip)
{
    static const MinigameTest::FixtureMinigameData noStamp(fixture(nestScene("post_stamp")));
    start({}, noStamp);
    EXPECT_TRUE(game_->log().contains("scene node \"post_stamp\" not found"));
    EXPECT_EQ(puzzle().getStampNode(), nullptr);
    click(shared);
    click(b);
    click(a);
    frames(2);
    ASSERT_NE(active<Stamp>(*game_), nullptr);
    click(postStamp);
    Harness::post(*game_, HudEvents::HintRequested());
    frames();
    EXPECT_EQ(HudProbe::hintsSeen(), Strings{"NotifyHintUnavailable"});
    Harness::post(*game_, GameEvents::SkipMinigame());
    EXPECT_TRUE(LocationPlay::stepUntil(
        *game_, [&] { return model().isFinished(); }, 120));

    static const MinigameTest::FixtureMinigameData noFirstTwig(fixture(nestScene("a")));
    start({}, noFirstTwig);
    EXPECT_TRUE(game_->log().contains(
        "PigeonsNest::Puzzle::setup() : Helpers::getSceneNodeChecked() : scene node \"a\" not found"));
    EXPECT_EQ(puzzle().getBranchNodes().size(), 1u);
    click(shared);
    EXPECT_EQ(model().getProgress(), 0u);
    EXPECT_NE(puzzle().getStampNode(), nullptr);
}

// A damaged configuration while the nest is shown: the branches are gone, the
// progress made no longer fits and the nest restarts at its stamp.
TEST_F(PigeonsNestTest, AFailedReloadRestartsTheNestAtItsStamp)
{
    start([](Model& m) { m.removeNextBranch(); });
    const std::filesystem::path file = nestData().options().dataFolder / "resources/minigames/fixture/config.xml";
    std::ofstream(file) << nestConfig("<branches><branch/></branches>");
    model().getConfig().resourceChanged("/minigames/fixture/config.xml");
    frames(3);
    std::ofstream(file) << nestConfig();
    EXPECT_TRUE(game_->log().contains("TiXmlExt::AttributeException caught"));
    EXPECT_TRUE(game_->log().contains("does not fit its configuration: reset"));
    EXPECT_EQ(model().getProgress(), 0u);
    EXPECT_NE(active<Stamp>(*game_), nullptr);
}
}
