/*
 * Checks the shared pseudo-random float generator and the node that makes one lightning bolt jump
 * between a list of positions. The generator tests set its state directly, so that the expected
 * draws can be worked out from the multiplication by 16807. The node tests run a small scene in
 * which preAnimate() counts down the switch and idle times and picks the next position, and
 * refresh() follows. Both random sources are global state, so the fixture reseeds them for each
 * test to keep the picks repeatable.
 */
#include "engine/internals/engine/scene.h"
#include "engine/internals/logger/testing/log_capture.h"
#include "engine/internals/math/random15.h"
#include "engine/internals/particle/lightning.h"
#include "engine/internals/particle/random_lightning.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <latch>
#include <limits>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace
{
// An invalid time range yields this value, which stands for a time that never runs out.
constexpr float kFloatMax = std::numeric_limits<float>::max();
const NoiseFunction::Settings kNoise{0.0f, 0.1f, 0.9f, -0.1f, 0.1f};

// The state whose next step gives `next` (16807 is odd, so it has an inverse modulo 2^32).
std::uint32_t stateBefore(std::uint32_t next)
{
    // An odd number times itself is 1 modulo 8, so 16807 is its own inverse in the lowest 3 bits.
    // Each round doubles the correct bits (6, 12, 24, 48), so five rounds more than cover the 32
    // bits.
    std::uint32_t inverse = 16807u;
    for (int i = 0; i < 5; ++i)
        inverse *= 2u - 16807u * inverse;
    return next * inverse;
}

TEST(RandSymmetricTest, SpansMinusOneUpToButNotIncludingOne)
{
    // The draw puts the state's top 23 bits into the mantissa of a float in [2, 4) and subtracts
    // 3. For 0x1FF these bits are 0, giving 2 - 3 = -1; the nine low bits are dropped.
    setRandSymmetricState(stateBefore(0x000001FFu)); // the top 23 bits 0
    EXPECT_EQ(randSymmetric(), -1.0f);
    // With all mantissa bits set the float is 4 - 2^-22, one step below 4, so the draw is 1 -
    // 2^-22 and never 1.
    setRandSymmetricState(stateBefore(0xFFFFFFFFu)); // the top 23 bits 1
    EXPECT_EQ(randSymmetric(), 1.0f - std::ldexp(1.0f, -22));

    setRandSymmetricState(12345u);
    for (int i = 0; i < 10000; ++i)
    {
        const float r = randSymmetric();
        ASSERT_GE(r, -1.0f);
        ASSERT_LT(r, 1.0f);
    }
}

TEST(RandSymmetricTest, RangesIncludeTheirMaximumButNotTheirMinimum)
{
    // State 0 stays 0 under multiplication, so it is its own predecessor. It gives the lowest
    // symmetric draw, which must map to the maximum of the range; the highest draw must stay just
    // above the minimum.
    setRandSymmetricState(stateBefore(0));
    EXPECT_EQ(randRange(0.5f, 1.5f), 1.5f);
    setRandSymmetricState(stateBefore(0xFFFFFFFFu));
    EXPECT_GT(randRange(0.5f, 1.5f), 0.5f);
    setRandSymmetricState(777u);
    for (int i = 0; i < 10000; ++i)
    {
        const float value = randRange(0.5f, 1.5f);
        ASSERT_GT(value, 0.5f);
        ASSERT_LE(value, 1.5f);
    }
}

// Loader threads build lightning while the main thread draws: no draw is lost.
TEST(RandSymmetricTest, DrawsFromTwoThreadsEachStepTheOneState)
{
    constexpr int draws = 1000000;
    setRandSymmetricState(12345u);
    // The latch holds both threads until the other has arrived, so that their loops overlap
    // instead of running one after the other.
    std::latch start(2);
    const auto drawAll = [&start] {
        start.arrive_and_wait();
        for (int i = 0; i < draws; ++i)
            randSymmetric();
    };
    std::thread other(drawAll);
    drawAll();
    other.join();

    std::uint32_t expected = 12345u;
    // The <= adds one step to the two million draws, for the draw made in the expectation below. A
    // single lost step would leave the state behind this product.
    for (int i = 0; i <= 2 * draws; ++i)
        expected *= 16807u;
    EXPECT_EQ(randSymmetric(), std::bit_cast<float>((expected >> 9) | 0x40000000u) - 3.0f);
}

class RandomLightningTest : public ::testing::Test
{
protected:
    // The member initialisers run before this body, so node_ is already built when the seeds are
    // set; they govern the draws from here on.
    RandomLightningTest()
    {
        Random15::seed(4242);
        setRandSymmetricState(99u);
        scene_.getWorld().attachChild(*node_);
    }

    // One frame of the node as the scene runs it.
    void frame(float dt)
    {
        node_->preAnimate(dt);
        node_->refresh();
    }

    // The order of the members matters: log_ captures from before the scene is built until after
    // it is destroyed, and node_ is constructed with scene_.
    LogCapture log_;
    Scene scene_{"random lightning"};
    RandomLightning* node_ = new RandomLightning(scene_, CrcString("random"), kNoise);
};

TEST_F(RandomLightningTest, TheBoltIsHiddenUntilAPositionIsAddedAndThenShownThere)
{
    Lightning& bolt = node_->getLightning();
    EXPECT_FALSE(bolt.isEnabled());
    EXPECT_EQ(bolt.getParent(), node_);
    frame(5.0f);
    EXPECT_FALSE(bolt.isEnabled());

    // The first point is the target and the second the source, as the expectations below show; the
    // last argument becomes the z of the bolt.
    node_->addPosition({100, 20}, {10, 20}, 3.0f);
    EXPECT_TRUE(bolt.isEnabled());
    frame(0.0f);
    EXPECT_EQ(bolt.getSource(), Vector2(10, 20));
    EXPECT_EQ(bolt.getTarget(), Vector2(100, 20));
    EXPECT_EQ(bolt.getPosition().z, 3.0f);
}

TEST_F(RandomLightningTest, WithOnePositionTheBoltIsRepickedThereWithItsIdlePauses)
{
    node_->addPosition({100, 0}, {0, 0}, 0.0f);
    node_->setSwitchTimeRange(1.0f, 1.0f);
    node_->setIdleTimeRange(0.5f, 0.5f);
    Lightning& bolt = node_->getLightning();
    frame(0.6f);
    EXPECT_TRUE(bolt.isEnabled());
    frame(0.6f); // the switch: hidden for 0.5 s
    EXPECT_EQ(node_->getCurrentIndex(), 0u);
    EXPECT_FLOAT_EQ(node_->getIdleTimer(), 0.5f);
    EXPECT_FALSE(bolt.isEnabled());
    // The two frames of 0.3 s straddle the end of the 0.5 s pause: 0.2 s is left after the first,
    // and the second uses it up.
    frame(0.3f);
    EXPECT_FALSE(bolt.isEnabled());
    frame(0.3f);
    EXPECT_TRUE(bolt.isEnabled());
    // Had the switch time also run during the pause, 0.6 s of it would be gone and at most 0.4 s
    // left.
    EXPECT_NEAR(node_->getSwitchTimer(), 0.8f, 1e-5f) << "the switch time runs after the pause";
}

TEST_F(RandomLightningTest, InCyclicModeEveryPositionIsShownOncePerCycle)
{
    for (int i = 0; i < 3; ++i)
        node_->addPosition({float(100 + i), 0}, {0, 0}, 0.0f);
    node_->setSwitchTimeRange(1.0f, 1.0f);
    node_->setCyclic(true);
    // The position on show is not in the bag, so two of the three are still to come in this cycle.
    EXPECT_EQ(node_->getBag().size(), 2u);
    for (int cycle = 0; cycle < 4; ++cycle)
    {
        // A cycle is the position already shown plus two switches. A repeat within the cycle would
        // leave fewer than three entries in the set.
        std::set<unsigned> shown{node_->getCurrentIndex()};
        for (int i = 0; i < 2; ++i)
        {
            frame(1.0f);
            shown.insert(node_->getCurrentIndex());
        }
        EXPECT_EQ(shown.size(), 3u) << "cycle " << cycle;
        frame(1.0f); // the first of the next cycle
    }
}

TEST_F(RandomLightningTest, OutsideCyclicModeEverySwitchShowsAnotherPosition)
{
    for (int i = 0; i < 4; ++i)
        node_->addPosition({float(100 + i), 0}, {0, 0}, 0.0f);
    node_->setSwitchTimeRange(0.5f, 1.5f);
    std::set<unsigned> seen;
    unsigned previous = node_->getCurrentIndex();
    for (int i = 0; i < 60; ++i)
    {
        // No refresh() is called here, so the pick must be complete when preAnimate() returns.
        node_->preAnimate(2.0f); // always past the switch time
        EXPECT_NE(node_->getCurrentIndex(), previous);
        EXPECT_GT(node_->getSwitchTimer(), 0.0f);
        EXPECT_LE(node_->getSwitchTimer(), 1.5f);
        previous = node_->getCurrentIndex();
        seen.insert(previous);
    }
    EXPECT_EQ(seen.size(), 4u);
}

TEST_F(RandomLightningTest, ALongFrameSwitchesOnceAndLeavesAConsistentState)
{
    node_->addPosition({100, 0}, {0, 0}, 0.0f);
    node_->addPosition({200, 0}, {0, 0}, 0.0f);
    node_->setSwitchTimeRange(0.1f, 0.1f);
    node_->setIdleTimeRange(0.0f, 0.0f);
    // With two positions an even number of switches would end where it began, so the 100 switch
    // times that fit into 10 s must not each cause a switch. The new time also starts whole,
    // without a backlog.
    const unsigned before = node_->getCurrentIndex();
    frame(10.0f);
    EXPECT_NE(node_->getCurrentIndex(), before);
    EXPECT_FLOAT_EQ(node_->getSwitchTimer(), 0.1f);
    EXPECT_EQ(node_->getIdleTimer(), 0.0f) << "idle range (0, 0): shown at once";
    EXPECT_TRUE(node_->getLightning().isEnabled());
}

// One invalid range: idle selects which of the two times is tested, and message is the complete
// log line expected.
struct BadRange
{
    bool idle;
    float min;
    float max;
    const char* message;
};

class RandomLightningRangeTest : public RandomLightningTest, public ::testing::WithParamInterface<BadRange>
{
};

TEST_P(RandomLightningRangeTest, AnInvalidRangeIsLoggedAndNeverEnds)
{
    const BadRange& c = GetParam();
    if (c.idle)
        node_->setIdleTimeRange(c.min, c.max);
    else
        node_->setSwitchTimeRange(c.min, c.max);
    // Clearing here means that the comparison below sees just what the generate call logs, which
    // must be exactly one line.
    log_.clear();
    const float time = c.idle ? node_->generateIdleTimer() : node_->generateNextSwitchTimer();
    EXPECT_EQ(time, kFloatMax);
    EXPECT_EQ(log_.messagesAtLevel(3), std::vector<std::string>{c.message});
}

// A range fails when its maximum is below its minimum or when both are negative, even if in order.
// (0, 0) is invalid as a switch time but valid as an idle time, where it means no pause.
INSTANTIATE_TEST_SUITE_P(
    Ranges, RandomLightningRangeTest,
    ::testing::Values(
        BadRange{false, 2.0f, 1.0f,
                 "RandomLightning::generateNextSwitchTimer(): invalid switch time min/max: 2.000000, 1.000000"},
        BadRange{false, 0.0f, 0.0f,
                 "RandomLightning::generateNextSwitchTimer(): invalid switch time min/max: 0.000000, 0.000000"},
        BadRange{false, -3.0f, -1.0f,
                 "RandomLightning::generateNextSwitchTimer(): invalid switch time min/max: -3.000000, -1.000000"},
        BadRange{true, 1.0f, 0.5f,
                 "RandomLightning::generateIdleTimer(): invalid idle time min/max: 1.000000, 0.500000"},
        BadRange{true, -2.0f, -1.0f,
                 "RandomLightning::generateIdleTimer(): invalid idle time min/max: -2.000000, -1.000000"}));

TEST_F(RandomLightningTest, AnInvalidSwitchRangeStopsTheSwitching)
{
    node_->addPosition({100, 0}, {0, 0}, 0.0f);
    node_->addPosition({200, 0}, {0, 0}, 0.0f);
    // Setting a range leaves the running switch time alone. If it drew a new one at once, that
    // would be endless and the first switch below would not come.
    node_->setSwitchTimeRange(2.0f, 1.0f);
    const unsigned before = node_->getCurrentIndex();
    frame(1.5f); // the first switch; its next time is endless
    EXPECT_NE(node_->getCurrentIndex(), before);
    const unsigned shown = node_->getCurrentIndex();
    // Neighbouring floats near the maximum are about 2e31 apart, so taking 1e6 off the endless
    // time rounds back to the same value.
    for (int i = 0; i < 10; ++i)
        frame(1e6f);
    EXPECT_EQ(node_->getCurrentIndex(), shown);
}

TEST_F(RandomLightningTest, ValidRangesGiveTimesWithinThem)
{
    node_->setSwitchTimeRange(0.5f, 1.5f);
    node_->setIdleTimeRange(0.0f, 0.0f);
    for (int i = 0; i < 1000; ++i)
    {
        const float time = node_->generateNextSwitchTimer();
        ASSERT_GT(time, 0.5f);
        ASSERT_LE(time, 1.5f);
        ASSERT_EQ(node_->generateIdleTimer(), 0.0f);
    }
    EXPECT_TRUE(log_.messagesAtLevel(3).empty());
}

TEST_F(RandomLightningTest, ACopyShowsTheSamePositionAndTiming)
{
    for (int i = 0; i < 3; ++i)
        node_->addPosition({float(100 + i), 0}, {0, 0}, float(i));
    node_->setCyclic(true);
    node_->setSwitchTimeRange(1.0f, 2.0f);
    node_->setIdleTimeRange(0.2f, 0.4f);
    // These frames bring the timers into mid-course, so the copy is compared with a running node
    // and not with a fresh one.
    frame(1.2f);
    frame(0.05f);

    // The copy is not attached to a world, so the test owns it and must delete it.
    std::unique_ptr<SceneNode> copyNode(node_->clone(scene_));
    auto& copy = dynamic_cast<RandomLightning&>(*copyNode);
    EXPECT_EQ(copy.getCurrentIndex(), node_->getCurrentIndex());
    EXPECT_EQ(copy.getBag(), node_->getBag());
    EXPECT_EQ(copy.isCyclic(), node_->isCyclic());
    EXPECT_EQ(copy.getSwitchTimer(), node_->getSwitchTimer());
    EXPECT_EQ(copy.getIdleTimer(), node_->getIdleTimer());
    EXPECT_EQ(copy.getPositions().size(), 3u);
    Lightning& copiedBolt = copy.getLightning();
    EXPECT_NE(&copiedBolt, &node_->getLightning());
    EXPECT_EQ(copiedBolt.getParent(), &copy);

    // A copy that lost its bolt cannot find one.
    std::unique_ptr<SceneNode> bare(node_->clone(scene_));
    // detach() returns the child it took off, which then belongs to nobody and is deleted here.
    // The bolt is looked up when asked for, so the node notices its absence only in
    // getLightning().
    delete &bare->getChildren().front().detach();
    log_.clear();
    EXPECT_THROW(dynamic_cast<RandomLightning&>(*bare).getLightning(), std::runtime_error);
    EXPECT_TRUE(log_.contains("debug check (noentry)"));
}
} // namespace
