// Hidden-object rounds: the link built from a section's hob child, rounds
// played through their stages on the headless device, random draws scripted
// through Random15, finds in linked sections and the saved record. The
// render world comes from data_test_world.cpp in the same program.
#include "game/src/gamecore/explore.h"
#include "game/src/gamecore/explore_hob_link.h"
#include "game/src/gamecore/explore_hob_link_group.h"
#include "game/src/gamecore/explore_hob_link_object.h"
#include "game/src/gamecore/explore_object.h"
#include "game/src/gamecore/explore_object_state.h"
#include "game/src/gamecore/tests/hob_world.h"
#include "game/src/gamecore/transfer_hob_disappear.h"
#include "game/src/helpers/tests/logged_errors.h"
#include "game/src/helpers/tests/mounted_scratch.h"

#include "engine/internals/engine/scene_node.h"
#include "engine/internals/logger/global_config.h"
#include "engine/internals/math/random15.h"
#include "engine/internals/serialize/dummy_serializable.h"
#include "engine/internals/serialize/tests/stored_archive.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace
{
using Gamecore::Sections::Explore;
using Gamecore::Sections::ExploreHobLink;
using Gamecore::Sections::ExploreHobLinkGroup;
using Gamecore::Sections::ExploreHobLinkObject;
using Gamecore::Sections::ExploreObject;
using SerializeTest::ArchiveForm;
using SerializeTest::StoredArchive;

// A 20 by 20 white piece at x; the found view needs its position_found.
std::string view(int x)
{
    // The callers place the pieces 40 apart. With a width of 20 they do not overlap, so each can
    // be seen and handled by itself.
    return R"(<texture src="/common/white.png" no_suffix="1"/><size width="20" height="20"/><position x=")" +
           std::to_string(x) + R"(" y="10"/><position_found x="0" y="0" z="0"/>)";
}

// The display name is kept apart from the id, so that checks can tell which of the two was used:
// target "a" is shown as "names/a".
std::string target(const std::string& id, int x)
{
    return "<object id=\"" + id + "\" name=\"names/" + id + "\">" + view(x) + "</object>";
}

// Groups g (a, b, c) and h (the complex pair, two pieces).
std::string groups()
{
    // Piece names are made from these ids: the plain target a becomes the object "g-a", and the
    // two pieces of the pair become "h-pair-0" and "h-pair-1".
    return "<groups><group id=\"g\">" + target("a", 0) + target("b", 40) + target("c", 80) +
           "</group><group id=\"h\"><complex_object id=\"pair\" name=\"names/pair\"><object>" + view(120) +
           "</object><object>" + view(160) + "</object></complex_object></group></groups>";
}

// Round r: stage 0 finds a and b, stage 1 one random target of g.
const std::string twoStages = R"(<rounds><round id="r"><cursor id="magnifier"/>
    <stage><script_first_enter src="enter0.lua"/><script_finish src="finish0.lua"/>
      <target group="g" object="a"/><target group="g" object="b"/></stage>
    <stage><script_finish src="finish1.lua#done"/><target group="g"/></stage>
  </round></rounds>)";

std::vector<std::string> stateNames(const ExploreObject& object)
{
    std::vector<std::string> names;
    object.forEachState([&](Gamecore::Sections::ExploreObjectState& state) { names.push_back(state.getName()); });
    return names;
}

// An object may have no current state, which reads as "none" here instead of following a null
// pointer.
std::string stateOf(const ExploreObject& object)
{
    return object.getCurrentState() ? object.getCurrentState()->getName() : "none";
}

// Sections live in the locations of world_. It is declared after scratch_ and so destroyed before
// it, which keeps the mounted files available while the sections go.
class HobTest : public ::testing::Test
{
protected:
    HobTest()
    {
        LogCapture::instance().clear();
        // These are the scripts named by twoStages. Each prints its own text, so the printed lines
        // show which ran and in what order. The last one prints only when its function "done" is
        // called, as "#done" in the round asks.
        scratch_.write("enter0.lua", "print('enter 0')\n");
        scratch_.write("finish0.lua", "print('finish 0')\n");
        scratch_.write("finish1.lua", "function done() print('finish 1') end\n");
    }
    ~HobTest() override
    {
        // The random source and the development flag belong to the whole program. Without the
        // reset, later tests would draw scripted numbers, and a source that refers to a test's
        // local variables would outlive them.
        Random15::setSource({});
        GlobalConfig::instance().devMode_ = false;
    }

    // A section "name" of the world's location whose hob child holds rounds
    // and the groups given.
    Explore& build(const std::string& rounds, const std::string& hobGroups = groups(), const std::string& name = "sec",
                   const std::string& hobAttributes = "", Gamecore::LocationBase* location = nullptr)
    {
        TiXmlDocument document;
        const std::string text = "<main_explore name=\"" + name + "\"><hob" + hobAttributes + ">" + rounds + hobGroups +
                                 "</hob></main_explore>";
        document.Parse(text.c_str());
        EXPECT_FALSE(document.Error()) << document.ErrorDesc();
        // Without a location the section goes into the world's own. The linked tests pass another
        // one, to place a section in a second location.
        Gamecore::LocationBase& into = location ? *location : *world_.location;
        auto section = std::make_unique<Explore>(*document.RootElement(), into, false, name, "/scratch/sec.xml");
        return *into.addSection(std::move(section), false).getExplore();
    }

    // The section must have a link and the group must exist. A missing target is reported as
    // "group-id", the same form in which its piece is named.
    static ExploreHobLinkObject& targetOf(Explore& section, const std::string& group, const std::string& id)
    {
        ExploreHobLinkObject* found = section.getHobLink()->findGroup(group)->findTarget(id);
        EXPECT_TRUE(found) << group << "-" << id;
        return *found;
    }

    // Clicks every piece of the target, as the template's onLMouseUp does.
    static void click(ExploreHobLinkObject& target)
    {
        // This only puts the pieces into "active_clicked". The way on to "found" takes frames, so
        // callers run world_.frame or settle afterwards.
        for (ExploreObject* piece : target.getPieces())
            EXPECT_TRUE(piece->gotoState("active_clicked"));
    }

    // Frames of dt until the section's pieces are all stable, at most limit.
    int settle(Explore& section, float dt = 0.1f, int limit = 40)
    {
        int frames = 0;
        const auto busy = [&] {
            bool changing = false;
            section.forEachObject([&](ExploreObject& object) { changing = changing || object.isChangingState(); });
            return changing;
        };
        // At least one frame runs before the first look, because a click starts its change only
        // once frames pass. The limit of 40 frames of 0.1, about four seconds, ends a change that
        // never settles; the state checks of the caller then fail.
        do
        {
            world_.frame(section, dt);
            ++frames;
        } while (busy() && frames < limit);
        // One more frame after the last piece has settled lets the section react to it, for
        // example by advancing the stage. It is not counted in the result.
        world_.frame(section, dt);
        return frames;
    }

    std::vector<std::string> printed() { return world_.context.printedHere(); }

    // Lists the current targets in the link's own order as "group-id", so one comparison covers
    // which targets there are and how they are ordered.
    static std::vector<std::string> targetIds(const ExploreHobLink& link)
    {
        std::vector<std::string> ids;
        for (const ExploreHobLinkObject* each : link.getTargets())
            ids.push_back(each->getGroup().getId() + "-" + each->getId());
        return ids;
    }

    LogCapture& log_ = LogCapture::instance();
    MountedScratch scratch_;
    GamecoreTest::HobWorld world_;
};

TEST_F(HobTest, TheHobChildBuildsGroupsOfTargetsWhosePiecesHaveTheFiveHobStates)
{
    scratch_.write("parts/cup.xml", R"(<object id="$ID$" name="names/cup"><texture src="cup"/></object>)");
    // Besides good targets the group holds a picture, which is no known kind and is left out, and
    // an object without a name, which is kept and shown under its id.
    Explore& section = build(twoStages, R"(<groups>
        <group id="g">
          <object id="a" name="names/a"><texture src="a"/><locator x="5" y="6"/></object>
          <complex_object id="pair" name="names/pair"><object><texture src="l"/></object>
            <object><texture src="r"/></object></complex_object>
          <include_object src="parts/cup.xml"><replace what="$ID$" with="cup"/></include_object>
          <picture id="odd" name="names/odd"/>
          <object id="nameless"/>
        </group>
        <group id="h"/>
      </groups>)");
    ExploreHobLink* link = section.getHobLink();
    ASSERT_TRUE(link);
    EXPECT_FALSE(link->isImageMode());
    EXPECT_FALSE(section.isHobRoundActive());
    EXPECT_TRUE(log_.contains("Uncrecognized HOB object type: <picture>"));
    EXPECT_TRUE(log_.contains("Object 'g-nameless' doesn't have a name"));
    // Both messages above are in the log, but only one of them counts as an error.
    EXPECT_EQ(loggedErrors(log_).size(), 1u);

    const ExploreHobLinkGroup* group = link->findGroup("g");
    ASSERT_TRUE(group && link->findGroup("h"));
    std::vector<std::string> ids, names, pieces;
    for (const auto& each : group->getTargets())
    {
        ids.push_back(each->getId());
        names.push_back(each->getDisplayName());
        for (const ExploreObject* piece : each->getPieces())
            pieces.push_back(piece->getName());
    }
    EXPECT_EQ(ids, (std::vector<std::string>{"a", "pair", "cup", "nameless"}));
    EXPECT_EQ(names, (std::vector<std::string>{"names/a", "names/pair", "names/cup", "nameless"}));
    // A plain target has one piece named after the group and the id. A complex one numbers its
    // pieces from 0, so "pair" gives "g-pair-0" and "g-pair-1".
    EXPECT_EQ(pieces, (std::vector<std::string>{"g-a", "g-pair-0", "g-pair-1", "g-cup", "g-nameless"}));

    for (const std::string& name : pieces)
    {
        SCOPED_TRACE(name);
        ExploreObject* piece = section.getObject(name);
        ASSERT_TRUE(piece);
        EXPECT_EQ(stateNames(*piece), (std::vector<std::string>{"active", "active_clicked", "found",
                                                                "inactive_invisible", "inactive_visible"}));
        // Before any round is started the pieces are hidden, whatever the rounds of the section
        // say.
        EXPECT_EQ(stateOf(*piece), "inactive_invisible");
        EXPECT_EQ(piece->getScriptPath(), "/script_templates/default_explore_hob.lua");
        // The change from "active_clicked" to "found" is always animated by this transfer, which
        // is not written in the file. A piece is thus in transfer for a while after a click, and
        // the round has to wait for it.
        EXPECT_TRUE(dynamic_cast<Gamecore::Sections::ExploreObjectStateTransfers::HobDisappear*>(
            piece->findTransfer("active_clicked", "found")));
        piece->forEachState([](Gamecore::Sections::ExploreObjectState& state) {
            EXPECT_TRUE(state.isInteractive());
            EXPECT_EQ(state.getIntersectMode(), Gamecore::Sections::ExploreObjectState::IM_Texture);
        });
        // Only the state in which a piece is being looked for offers itself to the hint bottle. A
        // piece that is merely visible has no priority.
        EXPECT_EQ(piece->findState("active")->getHintBottlePriority(), 1);
        EXPECT_FALSE(piece->findState("inactive_visible")->getHintBottlePriority());
    }
    ASSERT_TRUE(section.getObject("g-a")->findState("active")->getLocatorPosition());
    EXPECT_EQ(section.getObject("g-a")->findState("active")->getLocatorPosition()->y, 6.0f);
    // The lookup from a piece back to its target works for the second piece too, and gives the
    // whole pair.
    EXPECT_EQ(link->findTargetOfObject(*section.getObject("g-pair-1")), group->findTarget("pair"));
}

TEST_F(HobTest, TheTypeChoosesTheListAndLinkedHobsNameLocationFiles)
{
    struct Case
    {
        const char* attributes;
        bool imageMode;
        bool error;
    };
    // An unknown type is logged as an error, and the link stays in text mode.
    const Case cases[] = {{"", false, false},
                          {" type='text'", false, false},
                          {" type='image'", true, false},
                          {" type='photo'", false, true}};
    int index = 0;
    for (const Case& each : cases)
    {
        SCOPED_TRACE(each.attributes);
        log_.clear();
        Explore& section = build(twoStages, groups(), "s" + std::to_string(index++), each.attributes);
        EXPECT_EQ(section.getHobLink()->isImageMode(), each.imageMode);
        EXPECT_EQ(log_.contains("unrecognized hob type: 'photo'"), each.error);
        const std::string& name = section.getHobLink()->findGroup("g")->findTarget("a")->getDisplayName();
        const std::vector<std::string>& textures = section.getResourcePack().getTextures();
        const bool listed = std::find(textures.begin(), textures.end(), "/scratch/names/a") != textures.end();
        // In image mode the display name is itself a picture: it is resolved against the section
        // file and added to the section's textures. In text mode it stays the key "names/a", and
        // nothing is added.
        EXPECT_EQ(name, each.imageMode ? "/scratch/names/a" : "names/a");
        EXPECT_EQ(listed, each.imageMode);
    }

    // The location is turned into a file path under the folder of the section's location: "attic"
    // becomes "/test/attic.loc". A leading slash alone does not exempt a path, so
    // "/elsewhere/yard" gets both the folder and the ending, while the full path of the cellar
    // stays as it is.
    Explore& linked = build(twoStages, R"(<linked_hobs><hob location="attic" section="s1"/>
        <hob location="/test/lower/cellar.loc" section="s2"/><hob location="/elsewhere/yard" section="s3"/>
        </linked_hobs>)" + groups(),
                            "linked");
    EXPECT_EQ(linked.getHobLink()->getLinkedHobs(),
              (std::vector<ExploreHobLink::LinkedHob>{
                  {"/test/attic.loc", "s1"}, {"/test/lower/cellar.loc", "s2"}, {"/test//elsewhere/yard.loc", "s3"}}));
}

TEST_F(HobTest, MissingRoundsOrGroupsEndTheReadingOfTheSection)
{
    const std::string idle = R"(<idle_script src="idle.lua" time="1"/>)";
    {
        TiXmlDocument document;
        document.Parse(("<main_explore name='x'><hob>" + groups() + "</hob>" + idle + "</main_explore>").c_str());
        // Built directly and not added to the location, so the section belongs to this block and
        // is gone at its end.
        auto section =
            std::make_unique<Explore>(*document.RootElement(), *world_.location, false, "x", "/scratch/x.xml");
        EXPECT_TRUE(log_.contains("Error while parsing xml '/scratch/x.xml'"));
        // Without rounds no link is made at all, and the idle script written after the hob child
        // is not read.
        EXPECT_FALSE(section->getHobLink());
        EXPECT_FALSE(section->getIdleScript());
    }
    log_.clear();
    TiXmlDocument document;
    // The second object lacks its id. Target a was built before it and stays, while target b and
    // everything after the hob child are not read.
    document.Parse(("<main_explore name='y'><hob>" + twoStages + "<groups><group id='g'>" + target("a", 0) +
                    "<object name='no id'/>" + target("b", 0) + "</group></groups></hob>" + idle + "</main_explore>")
                       .c_str());
    auto section = std::make_unique<Explore>(*document.RootElement(), *world_.location, false, "y", "/scratch/y.xml");
    EXPECT_TRUE(log_.contains("Error while parsing xml '/scratch/y.xml'"));
    // The link and the pieces built before stay.
    ASSERT_TRUE(section->getHobLink());
    EXPECT_TRUE(section->getObject("g-a"));
    EXPECT_FALSE(section->getObject("g-b"));
    EXPECT_FALSE(section->getIdleScript());
}

TEST_F(HobTest, StageScriptsAddWhatTheyUseToTheSection)
{
    // Replaces the fixture's script before the section is built, because the scripts are searched
    // for what they use during the building.
    scratch_.write("finish0.lua", "showPicture(\"/pictures/prize\")\ngotoSection(\"hall\")\n");
    Explore& section = build(twoStages);
    const std::vector<std::string>& textures = section.getResourcePack().getTextures();
    EXPECT_NE(std::find(textures.begin(), textures.end(), "/pictures/prize"), textures.end());
    // Only the picture is taken over. The section named by gotoSection in a stage script is not
    // added to the pack's sections.
    EXPECT_TRUE(section.getResourcePack().getSections().empty());
}

// The round of two stages played on the section's view: a stage advances
// when its last target settles in "found", and only then runs its finish
// script.
TEST_F(HobTest, ARoundIsPlayedThroughItsStagesAndRunsEachFinishScriptAfterAdvancing)
{
    Random15::setSource([] { return 2; }); // stage 1 draws c
    Explore& section = build(twoStages);
    ASSERT_TRUE(world_.load(section));
    ExploreHobLink& link = *section.getHobLink();
    // Starting at stage 0 activates the named targets a and b and makes the other pieces visible
    // but not active, which is why c is in "inactive_visible" below.
    link.initHobRound("r", 0);
    ASSERT_TRUE(section.isHobRoundActive());
    const ExploreHobLink::RoundStageDesc& stage = *link.getCurrentStage();
    EXPECT_EQ(stage.roundId, "r");
    EXPECT_EQ(stage.stageIndex, 0u);
    EXPECT_EQ(stage.cursor, "magnifier");
    EXPECT_EQ(stage.finishScript, "/scratch/finish0.lua");
    EXPECT_EQ(stage.firstEnterScript, "/scratch/enter0.lua");
    EXPECT_EQ(stage.pieceNames, (std::vector<std::string>{"g-a", "g-b"}));
    EXPECT_EQ(targetIds(link), (std::vector<std::string>{"g-a", "g-b"}));
    EXPECT_EQ(stateOf(*section.getObject("g-c")), "inactive_visible");
    EXPECT_TRUE(section.getObject("g-a")->findState("active")->getRoot()->isEnabled());

    // The first-enter script runs on each call, so enterStage does not hold back a second run
    // itself. It sets the entered flag, which a caller can ask to run it once only.
    link.enterStage();
    link.enterStage();
    EXPECT_EQ(printed(), (std::vector<std::string>{"enter 0", "enter 0"}));
    EXPECT_TRUE(link.getCurrentStage()->entered);
    world_.context.clearPrinted();

    click(targetOf(section, "g", "a"));
    settle(section);
    EXPECT_EQ(stateOf(*section.getObject("g-a")), "found");
    // Finds are kept by the target's id alone, without its group.
    EXPECT_TRUE(link.wasFound("a"));
    EXPECT_EQ(link.getCurrentStage()->stageIndex, 0u);

    click(targetOf(section, "g", "b"));
    // Two short frames are enough for the click to start the disappearing but not to finish it,
    // which is the moment the next checks look at.
    world_.frame(section, 0.1f);
    world_.frame(section, 0.1f);
    // Disappearing: not found yet unless a change counts.
    ASSERT_TRUE(section.getObject("g-b")->isChangingState());
    // The argument says whether a piece still on its way to "found" counts as found. With false
    // target b is still missing, so the stage must not advance yet. With true nothing is left to
    // find.
    EXPECT_TRUE(link.hasUnfoundTarget(false));
    EXPECT_FALSE(link.hasUnfoundTarget(true));
    EXPECT_EQ(link.getCurrentStage()->stageIndex, 0u);
    EXPECT_TRUE(printed().empty());
    settle(section);
    ASSERT_TRUE(link.getCurrentStage());
    EXPECT_EQ(link.getCurrentStage()->stageIndex, 1u);
    EXPECT_EQ(printed(), (std::vector<std::string>{"finish 0"}));
    EXPECT_EQ(targetIds(link), (std::vector<std::string>{"g-c"}));
    // The flag belongs to the stage and not to the round, so it starts afresh when the next stage
    // begins.
    EXPECT_FALSE(link.getCurrentStage()->entered);
    EXPECT_EQ(link.getStageFinishScript(), "/scratch/finish1.lua#done");
    EXPECT_EQ(world_.context.clicks(), 0);

    click(targetOf(section, "g", "c"));
    settle(section);
    // Stage 1 was the last one, so the round is over. Its finish script still runs, and asking for
    // another round is refused because there is no current stage.
    EXPECT_FALSE(link.getCurrentStage());
    EXPECT_FALSE(section.isHobRoundActive());
    EXPECT_EQ(printed(), (std::vector<std::string>{"finish 0", "finish 1"}));
    EXPECT_EQ(link.getFoundIds(), (std::set<std::string>{"a", "b", "c"}));
    EXPECT_FALSE(link.startNextRound(false));
    EXPECT_TRUE(loggedErrors(log_).empty());
}

TEST_F(HobTest, ACompleteStageAdvancesOnlyWhileWinningIsAllowed)
{
    Explore& section = build(twoStages);
    ExploreHobLink& link = *section.getHobLink();
    link.initHobRound("r", 0);
    EXPECT_FALSE(link.startNextRound(false));
    // No view is loaded here, so the pieces reach "found" at once and the stage is complete
    // without any frames.
    for (const char* id : {"a", "b"})
        section.getObject(std::string("g-") + id)->gotoState("found");
    // While winning is not allowed both forms of the call are refused and the stage stays,
    // although its targets are all found. Allowing it again lets the very same stage advance.
    link.setWinAllowed(false);
    EXPECT_FALSE(link.startNextRound(false));
    EXPECT_FALSE(link.startNextRound(true));
    EXPECT_EQ(link.getCurrentStage()->stageIndex, 0u);
    link.setWinAllowed(true);
    EXPECT_TRUE(link.startNextRound(false));
    EXPECT_EQ(link.getCurrentStage()->stageIndex, 1u);
}

TEST_F(HobTest, ALaterStageLeavesVisibilityAndTheRoundStartAlone)
{
    Random15::setSource([] { return 1; });
    Explore& section = build(twoStages);
    ExploreHobLink& link = *section.getHobLink();
    link.initHobRound("r", 0);
    // These changes are made after the start of stage 0, and each would be undone by a new start
    // of the round. That they survive the next call shows that stage 1 leaves the pieces alone.
    section.getObject("g-a")->gotoState("found");
    link.addFoundId("a");
    section.getObject("h-pair-0")->gotoState("inactive_invisible");
    link.initHobRound("r", 1);
    EXPECT_EQ(stateOf(*section.getObject("h-pair-0")), "inactive_invisible");
    EXPECT_EQ(stateOf(*section.getObject("g-a")), "found");
    // b is still active from stage 0, so the draw from b goes on to c.
    EXPECT_EQ(targetIds(link), (std::vector<std::string>{"g-c"}));
    // The finds were empty when stage 0 began, and "a" was added after that. Had stage 1 taken a
    // new snapshot, "a" would still be there after the restart.
    link.restartRound();
    EXPECT_TRUE(link.getFoundIds().empty()) << "the snapshot is the one of stage 0";
}

TEST_F(HobTest, RoundsAndTargetsTheFileLacksAreLoggedAndLeftOut)
{
    // Only the first target and the first draw from h can be met. The others name a missing group
    // twice, a missing object, no group at all, and a second draw from a group with a single
    // target.
    Explore& section = build(R"(<rounds><round><stage/></round><round id="r"><play_unique/>
        <stage><target group="g" object="a"/><target group="nope" object="a"/><target group="g" object="zz"/>
          <target object="a"/><target group="nope"/><target group="h"/><target group="h"/></stage>
      </round></rounds>)");
    ExploreHobLink& link = *section.getHobLink();
    link.initHobRound("missing", 0);
    EXPECT_TRUE(log_.contains("Can't find hob round"));
    EXPECT_FALSE(link.getCurrentStage());
    link.initHobRound("r", 5);
    EXPECT_FALSE(link.getCurrentStage()) << "past the last stage the round has ended";

    log_.clear();
    // A target named in the file is used even when it was found before; this is only logged.
    // Compare the random draw under play_unique, which leaves such targets out.
    link.addFoundId("a");
    link.initHobRound("r", 0);
    EXPECT_TRUE(log_.contains("Attention! Object 'a' already was used in hob"));
    EXPECT_EQ(log_.count("Can't find group 'nope'"), 2u);
    EXPECT_TRUE(log_.contains("Can't find object 'zz'"));
    EXPECT_TRUE(log_.contains("absent attribute \"group\""));
    // The pair is the only target of h and the first draw has made it active, so the second draw
    // finds nothing that is free.
    EXPECT_TRUE(log_.contains("Not enough objects in group 'h'"));
    EXPECT_EQ(targetIds(link), (std::vector<std::string>{"g-a", "h-pair"}));
    // A complex target is listed by its first piece only, so the pair gives "h-pair-0" and not
    // both names.
    EXPECT_EQ(link.getCurrentStage()->pieceNames, (std::vector<std::string>{"g-a", "h-pair-0"}));
}

TEST_F(HobTest, TheDrawSkipsHiddenAndActiveTargetsFromItsRandomStart)
{
    std::vector<int> draws;
    // The source refers to the local vector, so each change of draws below changes the next number
    // drawn. An empty vector gives 0.
    Random15::setSource([&] { return draws.empty() ? 0 : draws.back(); });
    Explore& section = build(twoStages);
    ExploreHobLinkGroup& group = *section.getHobLink()->findGroup("g");
    targetOf(section, "g", "a").deactivate(true);
    targetOf(section, "g", "b").activate();
    // With a hidden and b active, only c is free, whatever the start. The group has three targets,
    // so 3 and 32767 lie past its end and must still lead into it. Drawing does not activate c, so
    // it can be drawn in each round of the loop.
    for (int start : {0, 1, 2, 3, 32767})
    {
        draws = {start};
        ExploreHobLinkObject* drawn = group.pickRandomObject(false);
        EXPECT_EQ(drawn ? drawn->getId() : "none", "c") << start;
    }
    targetOf(section, "g", "c").activate();
    // With no free target left, the search ends after going round once and gives null instead of
    // looping.
    EXPECT_FALSE(group.pickRandomObject(false));

    // A target whose pieces left "active" is no longer active.
    section.getObject("g-b")->gotoState("found");
    draws = {0};
    // The start is 0, so the search meets the hidden a first, passes over it and takes b.
    EXPECT_EQ(group.pickRandomObject(false), &targetOf(section, "g", "b"));
}

TEST_F(HobTest, InDevelopmentModeADrawnTargetIsNotDrawnAgain)
{
    GlobalConfig::instance().devMode_ = true;
    Random15::setSource([] { return 0; });
    Explore& section = build(R"(<rounds><round id="r"><stage><target group="g"/></stage></round></rounds>)");
    ExploreHobLink& link = *section.getHobLink();
    std::vector<std::string> drawn;
    // The random number is always 0, so without the record of drawn targets the search would begin
    // at a each time. The group has three targets, so the fourth round gets none.
    for (int round = 0; round < 4; ++round)
    {
        link.initHobRound("r", 0);
        const std::vector<std::string> ids = targetIds(link);
        drawn.push_back(ids.empty() ? "none" : ids.front());
    }
    EXPECT_EQ(drawn, (std::vector<std::string>{"g-a", "g-b", "g-c", "none"}));
    EXPECT_EQ(link.getDrawnIds(), (std::set<std::string>{"a", "b", "c"}));
}

// A second location "/test/attic.loc" whose section "loft" found b.
class LinkedHobTest : public HobTest
{
protected:
    // Both sections use the same groups, because a find counts by its id: "b" found in the loft
    // also means target b here. The find is entered directly, without playing a round there.
    Explore& buildLinked(const std::string& rounds)
    {
        Gamecore::LocationBase& attic = world_.addLocation("/test/attic.loc");
        Explore& loft = build(rounds, groups(), "loft", "", &attic);
        loft.getHobLink()->addFoundId("b");
        return build(rounds, R"(<linked_hobs><hob location="attic" section="loft"/></linked_hobs>)" + groups());
    }
};

TEST_F(LinkedHobTest, PlayUniqueNeverDrawsATargetFoundHereOrInALinkedSection)
{
    Random15::setSource([] { return 0; });
    // The two rounds differ only in play_unique, so any difference in what they draw comes from
    // that element.
    const std::string unique = R"(<rounds><round id="r"><play_unique/><stage><target group="g"/></stage></round>
                                  <round id="any"><stage><target group="g"/></stage></round></rounds>)";
    Explore& section = buildLinked(unique);
    ExploreHobLink& link = *section.getHobLink();
    EXPECT_TRUE(link.hasLinkedFoundObject("b"));
    EXPECT_FALSE(link.hasLinkedFoundObject("a"));
    link.addFoundId("a");
    link.initHobRound("r", 0);
    // The number 0 starts the search at a, which was found here. Next comes b, found in the linked
    // loft, so c is the one left.
    EXPECT_EQ(targetIds(link), (std::vector<std::string>{"g-c"}));
    link.initHobRound("any", 0);
    EXPECT_EQ(targetIds(link), (std::vector<std::string>{"g-a"})) << "found before, drawn all the same";
    EXPECT_TRUE(loggedErrors(log_).empty());
}

TEST_F(LinkedHobTest, HideEverFoundHidesTargetsFoundBeforeHereOrLinked)
{
    // The stages are empty, so no piece becomes active and the checks see only how starting a
    // round sets the visibility.
    Explore& section = buildLinked(R"(<rounds><round id="hide"><hide_ever_found/><stage/></round>
                                      <round id="show"><stage/></round></rounds>)");
    ExploreHobLink& link = *section.getHobLink();
    link.addFoundId("a");
    link.initHobRound("hide", 0);
    // Target a is hidden because of the section's own finds and b because of the loft's. Target c
    // was found nowhere and stays visible.
    EXPECT_EQ(stateOf(*section.getObject("g-a")), "inactive_invisible");
    EXPECT_EQ(stateOf(*section.getObject("g-b")), "inactive_invisible");
    EXPECT_EQ(stateOf(*section.getObject("g-c")), "inactive_visible");
    EXPECT_TRUE(targetOf(section, "g", "a").isHidden());
    // Starting a round without the element shows the hidden targets again, so hiding lasts only
    // until the next round begins.
    link.initHobRound("show", 0);
    for (const char* piece : {"g-a", "g-b", "g-c", "h-pair-0", "h-pair-1"})
        EXPECT_EQ(stateOf(*section.getObject(piece)), "inactive_visible") << piece;
}

TEST_F(LinkedHobTest, LinkedSectionsThatCannotBeReachedAreLoggedAndPassedOver)
{
    Gamecore::LocationBase& attic = world_.addLocation("/test/attic.loc");
    Explore& loft = build(twoStages, groups(), "loft", "", &attic);
    loft.getHobLink()->addFoundId("b");
    TiXmlDocument plain;
    // A section without a hob child: it can be found in the location but has no link to ask for
    // finds.
    plain.Parse("<explore name='plain'/>");
    attic.addSection(std::make_unique<Explore>(*plain.RootElement(), attic, true, "plain", "/scratch/p.xml"));
    // The three unusable entries come before the good one, so finding b at all shows that the
    // search goes on after a failure.
    Explore& section = build(twoStages, R"(<linked_hobs>
        <hob location="cellar" section="s"/><hob location="attic" section="none"/>
        <hob location="attic" section="plain"/><hob location="attic" section="loft"/></linked_hobs>)" +
                                            groups());
    EXPECT_TRUE(section.getHobLink()->hasLinkedFoundObject("b"));
    EXPECT_TRUE(log_.contains("location '/test/cellar.loc' not found"));
    EXPECT_TRUE(log_.contains("section 'none' not found in location '/test/attic.loc'"));
    EXPECT_TRUE(log_.contains("section 'plain' of location '/test/attic.loc' is not a HOB"));
    log_.clear();
    EXPECT_FALSE(section.getHobLink()->hasLinkedFoundObject("c"));
    // Two errors for the missing location, one for the missing section and one for the section
    // without a link make four. Target c was found nowhere, so no early hit cuts the search short.
    EXPECT_EQ(loggedErrors(log_).size(), 4u) << "every pair tried again, the missing location logged twice";
}

TEST_F(HobTest, RestartingForgetsExactlyTheFindsOfTheRound)
{
    Explore& section = build(twoStages);
    ExploreHobLink& link = *section.getHobLink();
    // Entered before the round starts, so it is part of the snapshot taken at stage 0 and must
    // survive the restart, while a and b are forgotten.
    link.addFoundId("c");
    link.initHobRound("r", 0);
    for (const char* id : {"a", "b"})
    {
        section.getObject(std::string("g-") + id)->gotoState("found");
        link.addFoundId(id);
    }
    ASSERT_TRUE(link.startNextRound(false));
    // Restarting goes back to the first stage of the round even though the second one is running,
    // and activates its targets again.
    link.restartRound();
    EXPECT_EQ(link.getFoundIds(), std::set<std::string>{"c"});
    EXPECT_EQ(link.getCurrentStage()->stageIndex, 0u);
    EXPECT_EQ(stateOf(*section.getObject("g-a")), "active");
}

TEST_F(HobTest, AComplexTargetIsFoundWhenAllItsPiecesAre)
{
    Explore& section =
        build(R"(<rounds><round id="r"><stage><target group="h" object="trio"/></stage></round></rounds>)",
              "<groups><group id='h'><complex_object id='trio' name='t'><object>" + view(0) + "</object><object>" +
                  view(30) + "</object><object>" + view(60) + "</object></complex_object></group></groups>");
    ExploreHobLink& link = *section.getHobLink();
    link.initHobRound("r", 0);
    EXPECT_EQ(link.getCurrentStage()->pieceNames, std::vector<std::string>{"h-trio-0"});
    ExploreHobLinkObject& trio = targetOf(section, "h", "trio");
    EXPECT_TRUE(trio.isActive());
    EXPECT_EQ(trio.countUnfoundTargets(), 3u);
    // Before each step the target must still be incomplete and the stage must refuse to advance.
    // The count goes 3, 2, 1, 0: after piece 0 it is 2u - 0 = 2, and after piece 2 it is 0.
    for (int piece = 0; piece < 3; ++piece)
    {
        EXPECT_FALSE(trio.isFound(false)) << piece;
        EXPECT_FALSE(link.startNextRound(false));
        section.getObject("h-trio-" + std::to_string(piece))->gotoState("found");
        EXPECT_EQ(trio.countUnfoundTargets(), 2u - piece);
    }
    EXPECT_TRUE(trio.isFound(false));
    EXPECT_FALSE(trio.isActive());
    EXPECT_TRUE(link.startNextRound(false));
}

TEST_F(HobTest, FindAllTargetsSendsTheActivePiecesOnTheirWay)
{
    Explore& section = build(twoStages);
    // The view is needed here: without it the pieces would change at once, and none would be seen
    // in transfer.
    ASSERT_TRUE(world_.load(section));
    ExploreHobLink& link = *section.getHobLink();
    link.initHobRound("r", 0);
    // The result is the number of pieces sent off. Their current state is already "found" while
    // they are still changing, so a second call finds no active piece and gives 0.
    EXPECT_EQ(link.findAllTargets(), 2u);
    EXPECT_TRUE(section.getObject("g-a")->isChangingState());
    EXPECT_EQ(stateOf(*section.getObject("g-a")), "found");
    EXPECT_EQ(link.findAllTargets(), 0u);
}

// Saving and loading the link in both archive forms.
class HobRecordTest : public HobTest, public ::testing::WithParamInterface<ArchiveForm>
{
};

TEST_P(HobRecordTest, TheLinksRecordRestoresTheRoundTheTargetsAndTheFinds)
{
    Random15::setSource([] { return 2; });
    StoredArchive archive(GetParam());
    Explore& saved = build(twoStages, groups(), "saved");
    ExploreHobLink& link = *saved.getHobLink();
    link.initHobRound("r", 0);
    link.enterStage();
    link.addFoundId("a");
    // No target has this id. Found ids are saved as plain names and are not checked against the
    // groups, so it must come back as well.
    link.addFoundId("zeta");
    saved.getObject("g-a")->gotoState("found");
    link.addFoundId("b");
    saved.getObject("g-b")->gotoState("found");
    ASSERT_TRUE(link.startNextRound(false));
    // One flag is set on a target of each group, and neither is among the current targets, so the
    // record has to cover all targets and not just those of the stage.
    targetOf(saved, "h", "pair").setOverlapped(true);
    targetOf(saved, "g", "a").deactivate(true);
    archive.save(saved);

    Explore& loaded = build(twoStages, groups(), "loaded");
    // Winning was allowed when the record was saved, so the load has to turn this back on.
    loaded.getHobLink()->setWinAllowed(false);
    archive.load(loaded);
    const ExploreHobLink& restored = *loaded.getHobLink();
    EXPECT_TRUE(loaded.isHobRoundActive());
    const ExploreHobLink::RoundStageDesc& stage = *restored.getCurrentStage();
    EXPECT_EQ(stage.roundId, "r");
    EXPECT_EQ(stage.stageIndex, 1u);
    EXPECT_EQ(stage.finishScript, "/scratch/finish1.lua#done");
    EXPECT_EQ(stage.pieceNames, std::vector<std::string>{"g-c"});
    EXPECT_FALSE(stage.cursor);
    EXPECT_FALSE(stage.entered);
    EXPECT_FALSE(stage.firstEnterScript);
    EXPECT_EQ(restored.getStageFinishScript(), "/scratch/finish1.lua#done");
    EXPECT_EQ(targetIds(restored), std::vector<std::string>{"g-c"});
    EXPECT_EQ(restored.getFoundIds(), (std::set<std::string>{"a", "b", "zeta"}));
    EXPECT_TRUE(restored.isWinAllowed());
    EXPECT_TRUE(targetOf(loaded, "h", "pair").isOverlapped());
    EXPECT_TRUE(targetOf(loaded, "g", "a").isHidden());
    EXPECT_FALSE(targetOf(loaded, "g", "b").isHidden());
    // The objects' own records bring the pieces' states.
    EXPECT_EQ(stateOf(*loaded.getObject("g-c")), "active");
    EXPECT_TRUE(loggedErrors(log_).empty());
}

// A group saved with more, or fewer, targets than the section file now
// gives it: the saved ones load by position, the surplus records are
// skipped, and the records after the group still read in step.
TEST_P(HobRecordTest, AGroupRecordOfAnotherSizeKeepsTheRestOfTheSaveInStep)
{
    // The group that changes its size stands before group h, so an error in the number of records
    // read for it would show up in h, in the finds or in the marker.
    const std::string three = "<group id='g'>" + target("a", 0) + target("b", 0) + target("c", 0) + "</group>";
    const std::string two = "<group id='g'>" + target("a", 0) + target("b", 0) + "</group>";
    const std::string tail = "<group id='h'>" + target("x", 0) + "</group>";
    const std::string rounds =
        R"(<rounds><round id="r"><stage><target group="h" object="x"/></stage></round></rounds>)";
    struct Case
    {
        const std::string* savedGroup;
        const std::string* loadedGroup;
    };
    int index = 0;
    for (const auto& [savedGroup, loadedGroup] : {Case{&three, &two}, Case{&two, &three}})
    {
        SCOPED_TRACE(index);
        log_.clear();
        StoredArchive archive(GetParam());
        const std::string suffix = std::to_string(index++);
        Explore& saved = build(rounds, "<groups>" + *savedGroup + tail + "</groups>", "saved" + suffix);
        ExploreHobLink& link = *saved.getHobLink();
        link.initHobRound("r", 0);
        for (const auto& each : link.findGroup("g")->getTargets())
            each->setOverlapped(true);
        targetOf(saved, "h", "x").setOverlapped(true);
        link.addFoundId("b");

        // Stores a string directly after the link. If loading the link reads too much or too
        // little, the marker does not come back as "after".
        struct LinkThenMarker : Serializable
        {
            ExploreHobLink* link;
            std::string marker = "after";
            void serialize(SerializeArchive& arc) override { arc % *link % marker; }
        } record;
        record.link = &link;
        archive.save(record);

        Explore& loaded = build(rounds, "<groups>" + *loadedGroup + tail + "</groups>", "loaded" + suffix);
        record.link = loaded.getHobLink();
        // Emptied so that the value checked below can only come from the archive and not from the
        // saving.
        record.marker.clear();
        archive.load(record);
        EXPECT_EQ(record.marker, "after");
        const auto& targets = loaded.getHobLink()->findGroup("g")->getTargets();
        // All saved targets of g were marked as overlapped, so the first two are marked in either
        // direction. When two were saved and three are loaded, the third has no record and keeps
        // its initial value.
        EXPECT_TRUE(targets[0]->isOverlapped());
        EXPECT_TRUE(targets[1]->isOverlapped());
        if (targets.size() == 3)
        {
            EXPECT_FALSE(targets[2]->isOverlapped()) << "left as built";
        }
        EXPECT_TRUE(targetOf(loaded, "h", "x").isOverlapped());
        EXPECT_EQ(targetIds(*loaded.getHobLink()), std::vector<std::string>{"h-x"});
        EXPECT_EQ(loaded.getHobLink()->getFoundIds(), std::set<std::string>{"b"});
        EXPECT_TRUE(loggedErrors(log_).empty());
    }
}

// The section's record carries the link behind a present flag; a saved link
// the section no longer has is passed over.
TEST_P(HobRecordTest, TheSectionSavesItsLinkBehindAFlag)
{
    StoredArchive archive(GetParam());
    Explore& saved = build(twoStages, groups(), "saved");
    saved.getHobLink()->addFoundId("c");
    archive.save(saved);

    Explore& loaded = build(twoStages, groups(), "loaded");
    archive.load(loaded);
    EXPECT_EQ(loaded.getHobLink()->getFoundIds(), std::set<std::string>{"c"});

    TiXmlDocument plain;
    // This section has an idle script but no hob child, the reverse of the saved one. Loading the
    // same archive a second time must therefore pass over the link's record and then remove the
    // idle script.
    plain.Parse("<main_explore name='plain'><idle_script src='i.lua' time='2'/></main_explore>");
    Explore& without = *world_.location
                            ->addSection(std::make_unique<Explore>(*plain.RootElement(), *world_.location, false,
                                                                   "plain", "/scratch/p.xml"))
                            .getExplore();
    archive.load(without);
    EXPECT_FALSE(without.getHobLink());
    EXPECT_FALSE(without.getIdleScript()) << "the saved section had none";
    EXPECT_TRUE(loggedErrors(log_).empty());
}

// Each record test runs once for each archive form, and the form's name becomes part of the test
// name.
INSTANTIATE_TEST_SUITE_P(BothForms, HobRecordTest, ::testing::Values(ArchiveForm::Xml, ArchiveForm::Binary),
                         [](const auto& info) { return SerializeTest::archiveFormName(info.param); });
}
