// The sample game's desk round played to its end by direct calls on the
// section built from the sample files, its view built on the resource
// system's loader thread: every piece of the current targets is clicked
// through its script, the frames run until the round has ended. The render
// world comes from data_test_world.cpp in the same program.
#include "game/src/gamecore/explore.h"
#include "game/src/gamecore/explore_hob_link.h"
#include "game/src/gamecore/explore_hob_link_group.h"
#include "game/src/gamecore/explore_hob_link_object.h"
#include "game/src/gamecore/explore_object.h"
#include "game/src/gamecore/explore_object_state.h"
#include "game/src/gamecore/tests/hob_world.h"
#include "game/src/gamecore/tests/sample_locations.h"
#include "game/src/helpers/tests/logged_errors.h"

#include "engine/internals/math/random15.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace
{
using Gamecore::Sections::Explore;
using Gamecore::Sections::ExploreHobLink;
using Gamecore::Sections::ExploreHobLinkObject;
using Gamecore::Sections::ExploreObject;

class SampleDeskTest : public ::testing::TestWithParam<std::uint32_t>
{
protected:
    ~SampleDeskTest() override { Random15::seed(1); }
};

TEST_P(SampleDeskTest, TheDeskRoundIsPlayedToItsEndOnTheBuiltSection)
{
    Random15::seed(GetParam());
    LogCapture& log = LogCapture::instance();
    log.clear();
    GamecoreTest::HobWorld world("/scenes/workshop.loc");
    GamecoreTest::addSectionsFromLocationFile(*world.location);
    Explore& desk = *world.location->getSection("desk")->getExplore();
    EXPECT_EQ(desk.getContentMode(), Gamecore::Section::CM_FullScreen);
    ExploreHobLink& link = *desk.getHobLink();
    EXPECT_TRUE(link.isImageMode());
    ASSERT_TRUE(GamecoreTest::HobWorld::load(desk));

    link.initHobRound("desk", 0);
    link.enterStage();
    std::vector<std::vector<std::string>> stages;
    std::set<std::string> drawn;
    int frames = 0;
    for (; link.getCurrentStage() && frames < 600; ++frames)
    {
        if (stages.size() <= link.getCurrentStage()->stageIndex)
        {
            stages.emplace_back();
            for (const ExploreHobLinkObject* target : link.getTargets())
            {
                stages.back().push_back(target->getId());
                // play_unique: nothing found before is drawn again.
                EXPECT_FALSE(link.wasFound(target->getId())) << target->getId();
                EXPECT_TRUE(drawn.insert(target->getId()).second) << target->getId();
            }
        }
        // A click on every piece that waits in "active", through its script.
        for (const ExploreHobLinkObject* target : link.getTargets())
            for (ExploreObject* piece : target->getPieces())
                if (auto* state = piece->getCurrentStateIfStable(); state && state->getName() == "active")
                    state->executeEvent("onLMouseUp", {piece->getSectionPath()});
        world.frame(desk, 0.1f);
    }
    EXPECT_FALSE(link.getCurrentStage()) << "the round has not ended after " << frames << " frames";
    // What the round's end asked for, handled as the game's next events are.
    world.context.applyRequests();
    ASSERT_EQ(stages.size(), 2u);
    ASSERT_EQ(stages[0].size(), 3u);
    EXPECT_EQ(stages[0][0], "hammer");
    EXPECT_EQ(stages[0][1], "spectacles");
    ASSERT_EQ(stages[1].size(), 3u);
    EXPECT_EQ(stages[1][0], "coin");
    EXPECT_EQ(link.getFoundIds(), drawn);
    EXPECT_EQ(world.context.clicks(), 7) << "one click per piece";
    EXPECT_EQ(world.context.items(), std::vector<std::string>{"lens_shard"});
    EXPECT_EQ(world.context.tutorials(), std::vector<std::string>{"tutorial/leave_closeup"})
        << "the round's end points the way out";
    const ExploreObject* corner = world.model.getExploreObjectByPath("workshop.workshop.to_desk");
    ASSERT_NE(corner, nullptr);
    EXPECT_EQ(corner->getCurrentState()->getName(), "visible") << "hints look elsewhere once the desk is done";
    desk.forEachObject([&](ExploreObject& piece) {
        const ExploreHobLinkObject* target = link.findTargetOfObject(piece);
        if (!target)
            return; // the cloth over the coin is no piece of the round
        const bool wasTarget = link.wasFound(target->getId());
        EXPECT_EQ(piece.getCurrentState()->getName(), wasTarget ? "found" : "inactive_visible") << piece.getName();
    });

    world.location->unloadSection(desk, false);
    EXPECT_TRUE(GamecoreTest::pumpUntil([&] { return !desk.isViewInited(); }));
    for (const std::string& error : loggedErrors(log))
        ADD_FAILURE() << error;
}

INSTANTIATE_TEST_SUITE_P(Seeds, SampleDeskTest, ::testing::Values(1u, 7u, 2024u));
}
