// The drifting round over the sample drift: the first spread of objects,
// entries, depths, where and how the pictures are placed, motion, slowdown,
// finds and the common speed multiplier, and changes of the counts.
#include "game/src/spec/ether/gamecore/ether_hob.h"

#include "engine/internals/engine/scene_node.h"
#include "engine/internals/engine/scene_object2d.h"
#include "game/src/gamecore/explore_object.h"
#include "game/src/gamecore/explore_object_state.h"
#include "game/src/helpers/tests/logged_errors.h"
#include "engine/internals/math/aabb.h"
#include "engine/internals/logger/testing/log_capture.h"
#include "game/src/spec/ether/gamecore/ether_hob_searchable_object.h"
#include "game/src/spec/ether/gamecore/tests/drift_world.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace EtherTest
{
namespace
{
using Gamecore::EtherHobObjectBase;

// Draws of the middle value: each pick is the middle of its range.
constexpr int middle = 16384;

// Searches the tree of the state the object is in now, so the node has to be fetched again after a
// state change. One node must exist, since the first is dereferenced even when the count check
// fails.
SceneNode& hobNode(Gamecore::Sections::ExploreObject& object)
{
    std::vector<SceneNode*> nodes;
    object.getCurrentState()->getRoot()->findAllNodes(CrcString(Gamecore::EtherHob::hobNodeName), nodes);
    EXPECT_EQ(nodes.size(), 1u);
    return *nodes.front();
}

// Objects off the rails are left out, so the size is the number on them. Sorting makes the result
// independent of which object was given which place.
std::vector<float> railProgresses(const Gamecore::EtherHob& round)
{
    std::vector<float> progresses;
    for (const auto& object : round.getObjects())
        if (object->animProgress_)
            progresses.push_back(*object->animProgress_);
    std::sort(progresses.begin(), progresses.end());
    return progresses;
}

class EtherHobTest : public ::testing::Test
{
protected:
    // The body runs after the members are built, so errors logged while the world loads are
    // dropped and a test sees only its own.
    EtherHobTest() { log_.clear(); }

    LogCapture& log_ = LogCapture::instance();
    DriftWorld drift_;
};
}

TEST_F(EtherHobTest, TheFirstUpdateCreatesTheObjectsAndSpreadsThemOverTheFreeGaps)
{
    // Four objects may be visible, but the distance of 0.2 leaves room for three: the spacing wins
    // over the count.
    drift_.configure(objects(R"(num_visible="4" min_distance_from_each_other="0.2")"));
    drift_.scriptRandom({middle});
    drift_.step(0.0f);

    ASSERT_EQ(drift_.round.getObjects().size(), 4u);
    EXPECT_EQ(drift_.round.getNumSearchableObjects(), 2u);
    const char* names[] = {"searchable-00", "searchable-01", "garbage-00", "garbage-01"};
    for (std::size_t i = 0; i < 4; ++i)
    {
        // Ids count from 0 within each kind, searchable objects first, so with two of each the id
        // is the index modulo 2.
        EXPECT_EQ(drift_.hobObject(i).id_, i % 2);
        EXPECT_EQ(drift_.hobObject(i).exploreObject_, &drift_.object(names[i]));
    }
    // [0, 1] gives 0.5; its pieces [0.2, 0.3] and [0.7, 0.8] give 0.25 and
    // 0.75; then no gap is left for the fourth.
    const std::vector<float> progresses = railProgresses(drift_.round);
    // Must stop the test on failure, as the next lines index the vector.
    ASSERT_EQ(progresses.size(), 3u);
    EXPECT_NEAR(progresses[0], 0.25f, 1e-3f);
    EXPECT_NEAR(progresses[1], 0.5f, 1e-3f);
    EXPECT_NEAR(progresses[2], 0.75f, 1e-3f);
    EXPECT_EQ(loggedErrors(log_), std::vector<std::string>{});
}

TEST_F(EtherHobTest, AnIdleObjectEntersAtTheStartAfterItsDelayPreferringASearchableOne)
{
    // Room for one object, which must be searchable, and a fixed wait of one second, so the draws
    // cannot change the timing.
    drift_.configure(objects(R"(num_visible="1" min_visible_searchable="1" new_object_delay_min="1" )"
                             R"(new_object_delay_max="1")"));
    drift_.scriptRandom({middle});
    drift_.step(0.0f);
    // The first spread does not wait for the entry delay.
    ASSERT_EQ(railProgresses(drift_.round).size(), 1u);
    // Everything off the rail: the next one waits a second.
    for (const auto& object : drift_.round.getObjects())
        object->animProgress_.reset();
    // This frame draws the delay but takes nothing off it, so the full second is still there
    // below.
    drift_.step(0.5f);
    EXPECT_TRUE(railProgresses(drift_.round).empty());
    ASSERT_TRUE(drift_.round.getNewObjectDelay());
    EXPECT_FLOAT_EQ(*drift_.round.getNewObjectDelay(), 1.0f);
    drift_.scriptRandom({3, 0, 0, middle}); // the shuffle puts a garbage object first
    // Exactly the whole wait, so the entry happens in this frame.
    drift_.step(1.0f);
    std::size_t entered = 0;
    for (std::size_t i = 0; i < 4; ++i)
        entered += drift_.hobObject(i).animProgress_ ? 1 : 0;
    EXPECT_EQ(entered, 1u);
    // Either searchable object will do; what matters is that the minimum overrides the shuffled
    // order.
    EXPECT_TRUE(drift_.hobObject(0).animProgress_ || drift_.hobObject(1).animProgress_)
        << "no searchable object was on the rails";
    EXPECT_FALSE(drift_.round.getNewObjectDelay()) << "the next entry draws a new delay";
}

TEST_F(EtherHobTest, ObjectsOnTheRailsGetDistinctDepthsFromTheSteppedList)
{
    // As many visible as there are objects and no distance between them, so all four are on the
    // rails and have a depth.
    drift_.configure(objects(R"(num_visible="4" min_z="-3" max_z="-2")", 3, 1));
    drift_.step(0.0f);
    std::set<float> depths;
    for (const auto& object : drift_.round.getObjects())
    {
        ASSERT_TRUE(object->animProgress_);
        depths.insert(object->z_);
    }
    // A set drops duplicates, so four entries mean that no two objects share a depth.
    EXPECT_EQ(depths.size(), 4u);
    // The list runs from -3 to -2 in steps of 0.25, five depths for four objects. Quarters are
    // exact in binary, so comparing floats with == is fine here.
    for (const float z : depths)
        EXPECT_TRUE(z == -3.0f || z == -2.75f || z == -2.5f || z == -2.25f || z == -2.0f) << z;
}

// Scale, depth factor and fade at a progress, as read back from the node.
TEST_F(EtherHobTest, ThePictureIsPlacedScaledAndFadedByProgressAndDepth)
{
    struct Case
    {
        float progress;
        float z;
        float scale;
        float alpha;
    };
    // The rail's scale goes from 2 to 1, the depth factor from 1 at z -3 to 0.5 at z -2, and the
    // fade from progress 0.8 to 1.
    drift_.configure(objects(R"(num_visible="1" far_scale_mul="0.5" min_z="-3" max_z="-2")"),
                     R"(<rails offscreen_length="0" start_scale="2" end_scale="1" fade_out_start="0.8">)"
                     R"(<left start_y="200" start_x="0" end_y="100" end_x="1000"/>)"
                     R"(<right start_y="200" start_x="0" end_y="100" end_x="1000"/></rails>)");
    drift_.step(0.0f);
    EtherHobObjectBase& key = drift_.hobObject(0);
    // A fixed rail replaces the drawn one, so the expected positions follow from the progress
    // alone.
    key.start_ = {0.0f, 100.0f};
    key.end_ = {1000.0f, 300.0f};
    // Halfway the rail's scale is 1.5: times 0.5 at z -2 it is 0.75, and times 0.75 at z -2.5 it
    // is 1.125. At 0.9 the scale is 2 - 0.9 = 1.1 and the alpha (1 - 0.9) / (1 - 0.8) = 0.5.
    const Case cases[] = {
        {0.0f, -3.0f, 2.0f, 1.0f},   // near: scale as the rail gives it
        {0.5f, -2.0f, 0.75f, 1.0f},  // far: halved
        {0.5f, -2.5f, 1.125f, 1.0f}, // between
        {0.9f, -3.0f, 1.1f, 0.5f},   // half-way through the fade
        {1.0f, -3.0f, 1.0f, 0.0f},
    };
    Gamecore::Sections::ExploreObject& object = drift_.object("searchable-00");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.progress);
        key.animProgress_ = c.progress;
        key.z_ = c.z;
        // Called directly instead of through a step, which would also move the object and could
        // change the values just set.
        drift_.round.placeObjectInState(*object.getCurrentState(), key);
        SceneNode& node = hobNode(object);
        const Vector2 expected = key.getPosition(c.progress);
        EXPECT_EQ(node.getPosition(), Vector3(expected.x, expected.y, c.z));
        EXPECT_FLOAT_EQ(node.getScale(), c.scale);
        EXPECT_FLOAT_EQ(static_cast<SceneObject2d&>(node).getAlphaBase(), c.alpha);
        SceneNode* locator = object.getCurrentState()->getLocator();
        ASSERT_NE(locator, nullptr);
        // The locator is compared with the node's world position, not the local one checked above,
        // so a parent's transform is taken into account.
        EXPECT_FLOAT_EQ(locator->getPosition().x, node.getWorldPosition().x) << "hints fly to the picture";
        EXPECT_FLOAT_EQ(locator->getPosition().y, node.getWorldPosition().y);
    }
}

TEST_F(EtherHobTest, AnObjectMovesAtItsSpeedLeavesAtTheEndAndIsHiddenUntilItComesBack)
{
    // A single object with equal speed limits: it is always the one to come back, and it always
    // moves at 0.25 a second.
    drift_.configure(objects(R"(num_visible="1" min_reappear_time="2" speed_min="0.25" speed_max="0.25")", 1, 0));
    drift_.step(0.0f);
    EtherHobObjectBase& key = drift_.hobObject(0);
    key.animProgress_ = 0.5f;
    drift_.step(1.0f);
    EXPECT_FLOAT_EQ(*key.animProgress_, 0.75f);
    EXPECT_TRUE(hobNode(drift_.object("searchable-00")).isEnabled());
    // 0.75 + 0.25 reaches 1, the end of the rail. The progress is emptied and the wait starts in
    // full, with nothing taken off for this frame.
    drift_.step(1.0f);
    EXPECT_FALSE(key.animProgress_);
    ASSERT_TRUE(key.reappearDelay_);
    EXPECT_FLOAT_EQ(*key.reappearDelay_, 2.0f);
    EXPECT_FALSE(hobNode(drift_.object("searchable-00")).isEnabled());
    drift_.step(1.0f);
    EXPECT_FALSE(key.animProgress_) << "still waiting";
    // The second second uses up the wait; the update of no time after it lets the entry take place
    // before the check, without moving the object on.
    drift_.step(1.0f);
    drift_.step(0.0f);
    EXPECT_TRUE(key.animProgress_) << "back on a new rail";
}

// Near the cursor a searchable object slows toward slowdown_mul; a decoy
// never does.
TEST_F(EtherHobTest, OnlySearchableObjectsSlowDownNearTheCursor)
{
    // A multiplier speed of 100 allows a change of 10 in a frame of 0.1, far more than the 0.8
    // between 1 and 0.2, so the target is reached in one step.
    drift_.configure(objects(R"(num_visible="4" min_mouse_distance_for_slowdown="30" slowdown_mul="0.2" )"
                             R"(slowdown_mul_speed="100")",
                             1, 1));
    drift_.step(0.0f);
    // The searchable object and the decoy get the same rail and progress, so the cursor is near
    // both and only their kind can make a difference.
    for (std::size_t i = 0; i < 2; ++i)
    {
        EtherHobObjectBase& object = drift_.hobObject(i);
        object.animProgress_ = 0.3f;
        object.start_ = {0.0f, 400.0f};
        object.end_ = {1000.0f, 400.0f};
    }
    // Places the pictures on the new rail; the box measured next would otherwise belong to the old
    // position.
    drift_.step(0.0f);
    const std::optional<Aabb> box = drift_.object("searchable-00").getCurrentState()->computeAabb();
    ASSERT_TRUE(box && box->isValid());
    // 20 above the box, inside the limit of 30. The rail is level, so the small move during the
    // frame does not change the vertical distance.
    drift_.round.setMousePos(box->min_.x, box->min_.y - 20.0f);
    drift_.step(0.1f);
    EXPECT_FLOAT_EQ(drift_.hobObject(0).slowdown_.current_.x, 0.2f) << "within 30 of its box";
    EXPECT_FLOAT_EQ(drift_.hobObject(1).slowdown_.current_.x, 1.0f);
    // 40 above the box is outside the limit, and the multiplier returns to 1 in one step as well.
    drift_.round.setMousePos(box->min_.x, box->min_.y - 40.0f);
    drift_.step(0.1f);
    EXPECT_FLOAT_EQ(drift_.hobObject(0).slowdown_.current_.x, 1.0f) << "the cursor went away";
}

// Each find moves the common multiplier toward (1 - f) + f × final_speed_mul.
TEST_F(EtherHobTest, EachFindSpeedsUpTheOthersTowardTheFinalMultiplier)
{
    drift_.configure(objects(R"(num_visible="4" final_speed_mul="3" speed_mul_speed="1")"));
    drift_.step(0.0f);
    ASSERT_TRUE(drift_.object("searchable-00").gotoState("found", true));
    // The round notices the find in its own update; with no time passing, the target changes while
    // the current multiplier stays at 1.
    drift_.step(0.0f);
    const auto& key = static_cast<const Gamecore::EtherHobSearchableObject&>(drift_.hobObject(0));
    EXPECT_TRUE(key.found_);
    EXPECT_FALSE(key.animProgress_);
    // One of two found: 0.5 + 0.5 × 3 = 2.
    EXPECT_FLOAT_EQ(drift_.round.getSpeedMul().target_.x, 2.0f);
    drift_.step(0.5f);
    EXPECT_FLOAT_EQ(drift_.round.getSpeedMul().current_.x, 1.5f) << "moving at speed_mul_speed";
    const float before = *drift_.hobObject(2).animProgress_;
    drift_.step(0.1f);
    // Object 2 is a decoy, so the multiplier speeds up garbage too. It first rises from 1.5 to 1.6
    // and is then applied in the same frame: speed 0.1 × 0.1 seconds × 1.6.
    EXPECT_NEAR(*drift_.hobObject(2).animProgress_ - before, 0.1f * 0.1f * 1.6f, 1e-5f);

    ASSERT_TRUE(drift_.object("searchable-01").gotoState("found", true));
    drift_.step(0.0f);
    EXPECT_FLOAT_EQ(drift_.round.getSpeedMul().target_.x, 3.0f);
    // At 1 a second the ramp could gain 5 here, but it stops at its target of 3.
    drift_.step(5.0f);
    EXPECT_FLOAT_EQ(drift_.round.getSpeedMul().current_.x, 3.0f);
    drift_.step(5.0f);
    EXPECT_FALSE(key.animProgress_) << "a found object never comes back";
}

TEST_F(EtherHobTest, RaisingTheSearchableQuantityInsertsBeforeTheGarbageAndLoweringDropsTheHighestIds)
{
    drift_.configure(objects(R"(num_visible="1")", 1, 2));
    drift_.step(0.0f);
    // Index 1 is the first garbage object while there is one searchable object. Its address is
    // kept to show that later changes move it in the list without making it anew.
    Gamecore::EtherHobObjectBase* garbage = &drift_.hobObject(1);
    // The configuration is changed in place; the round compares its counts with it at the next
    // update.
    drift_.round.getConfig().numSearchableObjects_ = 2;
    drift_.step(0.0f);
    ASSERT_EQ(drift_.round.getObjects().size(), 4u);
    EXPECT_EQ(drift_.hobObject(1).id_, 1u);
    EXPECT_TRUE(drift_.hobObject(1).asSearchable());
    EXPECT_EQ(drift_.hobObject(1).exploreObject_, &drift_.object("searchable-01"));
    EXPECT_EQ(&drift_.hobObject(2), garbage) << "the garbage objects' indexes shift, their ids stay";
    EXPECT_EQ(garbage->id_, 0u);

    // Both counts drop in one update. Objects with the highest ids are removed, so garbage 0 stays
    // and is back at index 1.
    drift_.round.getConfig().numSearchableObjects_ = 1;
    drift_.round.getConfig().numGarbageObjects_ = 1;
    drift_.step(0.0f);
    ASSERT_EQ(drift_.round.getObjects().size(), 2u);
    EXPECT_EQ(drift_.round.getNumSearchableObjects(), 1u);
    EXPECT_EQ(&drift_.hobObject(1), garbage);
    EXPECT_EQ(loggedErrors(log_), std::vector<std::string>{});
}

TEST_F(EtherHobTest, NothingMovesWhileThePlayerIsElsewhere)
{
    // No step comes before the change of location, so the empty list below shows that an update
    // elsewhere does not even create the objects.
    drift_.configure(objects(""));
    drift_.world.model.setCurrentLocationName("place");
    drift_.step(1.0f);
    EXPECT_TRUE(drift_.round.getObjects().empty());
}
}
