// The yard under the running game: its view built on the game's own loader
// thread while frames run, drawn into the frame by a probe in the root's
// first region, and the gate cross-faded open in front of the player.
#include "game/src/gamecore/explore.h"
#include "game/src/gamecore/explore_object.h"
#include "game/src/gamecore/explore_object_state.h"
#include "game/src/gamecore/tests/sample_locations.h"
#include "game/src/gamecore/tests/test_model.h"

#include "engine/internals/engine/scene2d.h"
#include "engine/internals/engine/scene_camera.h"
#include "game/src/fsm/fsm_events.h"
#include "game/src/fsm/tests/root_probes.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>

namespace
{
using Gamecore::Sections::Explore;
using Gamecore::Sections::ExploreObject;

// Where the gate stands in the yard (yard.xml): 160 by 200 at (700, 330), the
// open one a post at each side and the road beyond between them, the sky
// showing beside the road; the colours of its pictures and of the sky behind
// it (tools/make-scene-pictures).
constexpr uint32_t gateCentreX = 780, gateCentreY = 430, leftPostX = 708, rightPostX = 852;
constexpr uint32_t besideRoadX = 730, besideRoadY = 470;
constexpr uint32_t gateWood = 0xFF7A5230u, road = 0xFFC8B27Au, sky = 0xFF87B5D8u;

testing::AssertionResult sameColour(uint32_t argb, uint32_t expected, int tolerance = 3)
{
    for (int shift : {0, 8, 16})
        if (std::abs(int((argb >> shift) & 0xFF) - int((expected >> shift) & 0xFF)) > tolerance)
            return testing::AssertionFailure(testing::Message()
                                             << std::hex << "got " << argb << ", expected " << expected);
    return testing::AssertionSuccess();
}

uint32_t halfway(uint32_t a, uint32_t b)
{
    uint32_t mixed = 0xFF000000u;
    for (int shift : {0, 8, 16})
        mixed |= ((((a >> shift) & 0xFF) + ((b >> shift) & 0xFF) + 1) / 2) << shift;
    return mixed;
}

class YardHarnessTest : public testing::Test
{
protected:
    void SetUp() override { resetProbes(); }
    void TearDown() override { resetProbes(); }
};

TEST_F(YardHarnessTest, TheGateCrossFadesOpenInTheRunningGame)
{
    GameHarness game;
    GamecoreTest::TestModel world("/scenes/yard.loc");
    GamecoreTest::addSectionsFromLocationFile(*world.location);
    Explore& yard = *world.location->getMainSection()->getExplore();

    // The model steps with the frame and the yard is drawn once it is ready,
    // as the location's states will do.
    RegionProbe0::reaction() = [&](RegionProbe0&, const Fini::Event& event) {
        if (event.getTypeId() == FsmEvents::Update::typeId())
            world.model.update(static_cast<const FsmEvents::Update&>(event).dt);
        else if (event.getTypeId() == FsmEvents::Render::typeId() && yard.isViewInited() && yard.isLoaded())
            yard.getScene()->getCamera()->render(1.0f);
        return Fini::Result::unhandled();
    };

    world.location->updateSectionPriority(yard, 0);
    const auto stepUntil = [&game](const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done() && std::chrono::steady_clock::now() < deadline)
            game.step(1.0f / 60.0f);
    };
    stepUntil([&] { return yard.isViewInited() && yard.isLoaded(); });
    ASSERT_TRUE(yard.isViewInited() && yard.isLoaded()) << "the yard never loaded";

    GameHarness::Frame frame = game.captureFrame(1.0f / 60.0f);
    EXPECT_TRUE(sameColour(frame.pixel(gateCentreX, gateCentreY), gateWood)) << "the closed gate";

    ExploreObject& gate = *yard.getObject("gate");
    ASSERT_TRUE(gate.gotoState("open"));
    EXPECT_TRUE(gate.isChangingState());
    // Half of the half-second fade: the closed picture at half strength over the sky.
    game.step(0.125f);
    frame = game.captureFrame(0.125f);
    EXPECT_TRUE(sameColour(frame.pixel(besideRoadX, besideRoadY), halfway(gateWood, sky), 6)) << "half faded";

    for (int frames = 0; gate.isChangingState() && frames < 60; ++frames)
        game.step(1.0f / 60.0f);
    EXPECT_FALSE(gate.isChangingState());
    frame = game.captureFrame(1.0f / 60.0f);
    EXPECT_TRUE(sameColour(frame.pixel(gateCentreX, gateCentreY), road)) << "the open gate shows the road beyond";
    EXPECT_TRUE(sameColour(frame.pixel(besideRoadX, besideRoadY), sky)) << "and the sky beside it";
    EXPECT_TRUE(sameColour(frame.pixel(leftPostX, gateCentreY), gateWood)) << "the open gate's left post";
    EXPECT_TRUE(sameColour(frame.pixel(rightPostX, gateCentreY), gateWood)) << "the right post, at full size";
    EXPECT_EQ(gate.getCurrentState()->getName(), "open");

    // The view goes on the loader thread before the model does.
    world.location->unloadSection(yard, false);
    stepUntil([&] { return !yard.isViewInited(); });
    EXPECT_FALSE(yard.isViewInited());
    RegionProbe0::reaction() = nullptr;
    world.location->clear();

    for (int level = LogLevel::Emergency; level <= LogLevel::Error; ++level)
        EXPECT_TRUE(game.log().messagesAtLevel(level).empty()) << testing::PrintToString(game.log().lines());
}
}
