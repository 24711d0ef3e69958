/*
 * Checks how sets of animations are timed, mixed and written to scene nodes, and how they survive
 * cloning, saving and loading. A set is shared data; binding it to a node creates an instance with
 * its own time and puts that instance, with a weight, in a slot of the node's controller. From
 * there `update` moves the instances and hands their values to appliers, which write to the node.
 * The tests drive controllers by hand with chosen time steps and then read the node, a callback
 * journal and the captured log. The later tests save a scene to bytes and load it into a second
 * scene.
 */
#include "engine/internals/animation/animation_constant.h"
#include "engine/internals/animation/animation_controller.h"
#include "engine/internals/animation/animation_keys.h"
#include "engine/internals/animation/animation_separated.h"
#include "engine/internals/engine/animation_texture_value.h"
#include "engine/internals/engine/renderable_component.h"
#include "engine/internals/engine/scene.h"
#include "engine/internals/engine/scene_camera_perspective.h"
#include "engine/internals/engine/scene_node.h"
#include "engine/internals/engine/scene_node_animation_set.h"
#include "engine/internals/engine/scene_node_appliers.h"
#include "engine/internals/engine/scene_object2d.h"
#include "engine/internals/engine/zoom_value.h"
#include "engine/internals/logger/testing/log_capture.h"
#include "engine/internals/math/aabb.h"
#include "engine/internals/math/sphere.h"
#include "engine/internals/serialize/serialize_archive_bin_vec_loading.h"
#include "engine/internals/serialize/serialize_archive_bin_vec_saving.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace
{
using SetPtr = SceneNodeAnimationSetPtr;
using InstPtr = SceneNodeAnimationSetInstPtr;

// These are shared singletons, so a test can compare applier addresses, as the round trip does
// with `&rotationApplier` after loading.
const SceneNodeApplier& positionApplier = SceneNodePositionAnimationApplier::instance();
const SceneNodeApplier& rotationApplier = SceneNodeRotationAnimationApplier::instance();
const SceneNodeApplier& opacityApplier = SceneNodeRenderableOpacityAnimationApplier::instance();

// A float line from `from` at 0 to `to` at length; linear.
boost::intrusive_ptr<AnimationKeysFloat> floatLine(float from, float to, float length)
{
    boost::intrusive_ptr<AnimationKeysFloat> keys = new AnimationKeysFloat;
    keys->setInterpolator(AnimationKeysInterpolatorLinear<float>::instance());
    keys->insertKey(from, 0.0f, false);
    keys->insertKey(to, length, false);
    return keys;
}

boost::intrusive_ptr<AnimationKeysVector3> vectorLine(const Vector3& from, const Vector3& to, float length)
{
    boost::intrusive_ptr<AnimationKeysVector3> keys = new AnimationKeysVector3;
    keys->setInterpolator(AnimationKeysInterpolatorLinear<Vector3>::instance());
    keys->insertKey(from, 0.0f, false);
    keys->insertKey(to, length, false);
    return keys;
}

// A constant has no duration. A set made only of it has length 0 and so stops in the first update
// after it is played, which the removal test uses to get a quick finish notice.
AnimationPtr constantPosition(const Vector3& value)
{
    return new AnimationConstant<Vector3>(value);
}

// Builds a set with a single member. Priority 0 writes the base value of the target and priority 1
// its addition. `weight` belongs to the member inside the set and is separate from the slot weight
// that `bind` takes. `start` delays the member within the set.
SetPtr setOf(const char* name, const AnimationPtr& animation, const SceneNodeApplier& applier,
             std::uint32_t priority = 0, float weight = 1.0f, float start = 0.0f, bool looped = false)
{
    SetPtr set = new SceneNodeAnimationSet(CrcString(name));
    set->addAnimation(animation, priority, looped, start, weight, &applier);
    return set;
}

// The tolerance of 0.001 is tight on purpose: it tells 5.005 from 5, a difference that several
// expectations below depend on.
void expectNear(const Vector3& actual, const Vector3& expected, const char* what = "")
{
    EXPECT_NEAR(actual.x, expected.x, 1e-3f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-3f) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-3f) << what;
}

// Writes every notice into a journal; may run an action from inside onAnimationFinished.
class RecordingCallback : public SceneNodeAnimationSetCallback
{
public:
    // The entry is written before the action runs, so it is kept even when the action removes the
    // very set that is finishing. `std::to_string` prints six decimals, hence texts such as
    // "finished walk at 1.000000".
    void onAnimationFinished(SceneNodeAnimationSetInst& instance, SceneNode& node) override
    {
        journal.push_back("finished " + instance.getName().text + " at " + std::to_string(instance.getTime()));
        // Calling an empty `std::function` throws, and most tests set no action.
        if (onFinished)
            onFinished();
    }
    void onAnimationInterrupted(SceneNodeAnimationSetInst& instance, SceneNode&) override
    {
        journal.push_back("interrupted " + instance.getName().text);
    }

    std::vector<std::string> journal;
    // Runs inside the controller's `update`, while that update is still busy with its slots. Tests
    // use it to change the slots at that moment.
    std::function<void()> onFinished;
};

// A drawable component that only keeps its opacity.
class OpacityComponent : public RenderableComponent
{
public:
    // The bounds stay as they were default-constructed; the animation tests read only the opacity,
    // which the base class keeps.
    const Aabb& getWorldAabb() const override { return box_; }
    const Sphere& getWorldSphere() const override { return sphere_; }
    SceneNodeComponent* clone() const override { return new OpacityComponent(*this); }
    void renderSubset(uint32_t) override {}
    // With zero subsets there is no valid index, so the null material and the empty `renderSubset`
    // have nothing to stand for.
    uint32_t getNumSubsets() const override { return 0; }
    MaterialInst* getSubsetMaterial(uint32_t) const override { return nullptr; }

private:
    Aabb box_;
    Sphere sphere_;
};

class AnimationSetTest : public ::testing::Test
{
protected:
    // The log capture is one object shared by the tests in the process. Without clearing it, lines
    // left by an earlier test would upset the checks for an empty log and the exact counts.
    void SetUp() override { LogCapture::instance().clear(); }

    // Without a parent the node goes under the world, where `scene_.update` reaches it and where a
    // loaded scene finds it again by name. Names need not be unique: one test creates eight nodes
    // called "walker".
    SceneNode& node(const char* name, SceneNode* parent = nullptr)
    {
        SceneNode* created = scene_.createNode(name);
        (parent ? *parent : scene_.getWorld()).attachChild(*created);
        return *created;
    }

    // Creates an instance of the set for this node and gives it to the node's controller. It does
    // not start playing, yet an `update(0.0f)` already applies its values at the current time. One
    // set may be bound to several nodes, each with a time of its own. `weight` is the weight of
    // the slot, not of a member.
    InstPtr bind(SceneNode& target, const SetPtr& set, float weight = 1.0f, RecordingCallback* callback = nullptr)
    {
        InstPtr instance = set->createInst(target, callback);
        target.getAnimationController().addAnimationSet(instance, weight);
        return instance;
    }

    Scene scene_{"animation"};
};

TEST_F(AnimationSetTest, SetLengthAndMemberTimes)
{
    SetPtr set = new SceneNodeAnimationSet(CrcString("timing"));
    EXPECT_EQ(set->getLength(), 0.0f);
    // The length of the set is the latest end of its members, counted with their starts: 0 + 2, 1
    // + 3 and 1 + 2 give 4.
    set->addAnimation(floatLine(0, 20, 2), 0, false, 0.0f, 1.0f, &opacityApplier);
    set->addAnimation(floatLine(0, 30, 3), 0, false, 1.0f, 1.0f, &opacityApplier);
    set->addAnimation(floatLine(0, 20, 2), 0, true, 1.0f, 1.0f, &opacityApplier);
    EXPECT_FLOAT_EQ(set->getLength(), 4.0f);

    SceneNode& target = node("target");
    // An instance also works without a controller or a callback; its time is then set directly.
    InstPtr instance = set->createInst(target, nullptr);
    // At 0.5 the two members that start at 1 are at -0.5. The one that is not looped is held at 0,
    // while the looped one, of length 2, wraps to -0.5 + 2 = 1.5.
    instance->setTime(0.5f);
    EXPECT_FLOAT_EQ(instance->getMemberTime(0), 0.5f);
    EXPECT_FLOAT_EQ(instance->getMemberTime(1), 0.0f) << "not looped: clamped before its start";
    EXPECT_NEAR(instance->getMemberTime(2), 1.5f, 1e-5f) << "looped: wrapped back from its end";
    // The value comes as an untyped pointer with a type tag, so the tag must be asserted before
    // the cast below.
    const AnimationValueRef wrapped = instance->getMemberValue(2);
    ASSERT_EQ(wrapped.type, AVT_Float);
    // At 1.5 of 2 the line from 0 to 20 gives 15. The slack of 0.02 leaves room for the slight
    // time offset that shows as 5.005 in other tests.
    EXPECT_NEAR(*static_cast<const float*>(wrapped.value), 15.0f, 0.02f);
}

TEST_F(AnimationSetTest, FinishNoticeArrivesOnceInTheUpdateAfterTheStop)
{
    SceneNode& target = node("target");
    RecordingCallback callback;
    SetPtr set = setOf("walk", vectorLine({}, {10, 0, 0}, 1.0f), positionApplier);
    InstPtr instance = bind(target, set, 1.0f, &callback);
    // `std::nullopt` leaves looping to the set's own flag; `true` or `false` in its place
    // overrides it for this instance.
    target.getAnimationController().playAnimationSet(set.get(), std::nullopt);

    SceneNode::Controller& controller = target.getAnimationController();
    // Traced with length 1: the first step reaches 0.6, the second would reach 1.2 and is held at
    // 1.0, where the instance stops. The third update sends the notice, and the fourth sends
    // nothing more. The node stays at the end value.
    controller.update(0.6f);
    controller.update(0.6f);
    EXPECT_FALSE(instance->isPlaying());
    EXPECT_TRUE(callback.journal.empty()) << "not in the update that stopped it";
    controller.update(0.6f);
    EXPECT_EQ(callback.journal, std::vector<std::string>{"finished walk at 1.000000"});
    controller.update(0.6f);
    EXPECT_EQ(callback.journal.size(), 1u);
    expectNear(target.getPosition(), {10, 0, 0});
}

TEST_F(AnimationSetTest, LoopedSetNeverFinishesAndIsInterruptedWhenDropped)
{
    SceneNode& target = node("target");
    RecordingCallback callback;
    SetPtr set = setOf("spin", floatLine(0, 1, 1.0f), opacityApplier);
    set->setLooped(true);
    {
        // The inner block limits the life of the test's own reference to the instance. The journal
        // is read after it, when both the controller and the test have let go, so the interruption
        // is due by then.
        InstPtr instance = bind(target, set, 1.0f, &callback);
        target.getAnimationController().playAnimationSet(set.get(), std::nullopt);
        // Ten steps of 0.3 cover 3 seconds, three times the length of the set, so a wrong finish
        // would have had several chances to show.
        for (int i = 0; i < 10; ++i)
            target.getAnimationController().update(0.3f);
        EXPECT_TRUE(instance->isPlaying());
        EXPECT_TRUE(callback.journal.empty());
        target.getAnimationController().removeAnimationSet(set.get());
    }
    EXPECT_EQ(callback.journal, std::vector<std::string>{"interrupted spin"});
}

TEST_F(AnimationSetTest, AddingAMemberRebuildsChildrenAtTheNextSynchronisation)
{
    SceneNode& target = node("target");
    SetPtr set = setOf("grow", floatLine(0, 10, 2), opacityApplier);
    InstPtr instance = set->createInst(target, nullptr);
    instance->setTime(1.0f);
    // Changing the set does not touch its instances at once. They notice it at the next
    // `synchronize`, so the count below is still 1.
    set->addAnimation(floatLine(0, 10, 2), 0, false, 0.5f, 1.0f, &opacityApplier);
    EXPECT_EQ(instance->getNumChildren(), 1u);
    instance->synchronize();
    ASSERT_EQ(instance->getNumChildren(), 2u);
    EXPECT_EQ(instance->getMemberTime(0), 0.0f) << "rebuilt children wait at 0";
    // Rebuilding resets the children to 0, so the time has to be set again. The new member starts
    // at 0.5 and therefore stands at 1.0 - 0.5 = 0.5.
    instance->setTime(1.0f);
    EXPECT_FLOAT_EQ(instance->getMemberTime(1), 0.5f);
}

// A reload copies the new set into the old object. When both have as many
// members, their own revisions agree, yet the instances must rebuild.
TEST_F(AnimationSetTest, ReloadedSetRebuildsInstancesEvenWithTheSameRevision)
{
    SceneNode& target = node("target");
    SetPtr loaded = setOf("reloaded", floatLine(0, 1, 1), opacityApplier);
    InstPtr instance = bind(target, loaded);
    SetPtr reread = setOf("reloaded", vectorLine({}, {4, 5, 6}, 1), positionApplier);
    // This is the precondition of the test: with different revisions, a plain comparison of
    // numbers would already trigger the rebuild and nothing would be proved.
    ASSERT_EQ(reread->getRevision(), loaded->getRevision());

    *loaded = *reread;
    // The assignment must give the old object a fresh revision instead of copying the one it reads
    // from, or the instance would take its children for up to date.
    EXPECT_NE(loaded->getRevision(), reread->getRevision());
    // Time 2 lies beyond the length of 1, so the reloaded position line shows its end value. The
    // update of zero length is enough to rebuild the instance and apply it.
    target.getAnimationController().rewindAnimationSet(loaded.get(), 2.0f);
    target.getAnimationController().update(0.0f);
    EXPECT_EQ(instance->getMemberValue(0).type, AVT_Vector3);
    expectNear(target.getPosition(), {4, 5, 6});
}

TEST_F(AnimationSetTest, MixingByWeightFavoursEarlierValues)
{
    // The shares cross over. With weights 1 and 3, the value of weight 1 gets 3/4 and the other
    // 1/4: 0.75 * 0 + 0.25 * 10 = 2.5, whichever was added first. With three equal weights, the
    // first two average to 9 and take 1/3, and the third takes 2/3: 3 + 20 = 23. Equal weights
    // must thus keep the order in which they were added.
    const struct
    {
        std::vector<std::pair<float, float>> weightedValues;
        bool isBase;
        float expected;
        const char* what;
    } cases[] = {
        {{{1, 0}, {1, 10}}, true, 5.0f, "equal weights: average"},
        {{{1, 0}, {3, 10}}, true, 2.5f, "weights 1 and 3: 0.75 of the first"},
        {{{3, 10}, {1, 0}}, true, 2.5f, "sorted by weight first"},
        {{{1, 6}, {1, 12}, {1, 30}}, true, 6.0f / 6 + 12.0f / 6 + 2 * 30.0f / 3, "three equal: a/6 + b/6 + 2c/3"},
        {{{0.5f, 8}}, true, 8.0f, "one base value: unweighted"},
        {{{0.5f, 8}}, false, 4.0f, "one additive value: scaled by its weight"},
    };
    for (const auto& c : cases)
    {
        AnimationMixerTyped<float> mixer;
        for (const auto& [weight, value] : c.weightedValues)
            mixer.add(weight, value);
        // The flag matters for a lone value: a base value is returned as it is, while an additive
        // one is multiplied by its weight, so 8 at 0.5 gives 4.
        EXPECT_NEAR(mixer.mix(c.isBase), c.expected, 1e-4f) << c.what;
    }

    // A rotation cannot be scaled by multiplying its components. An additive one is instead turned
    // back towards the default quaternion by slerp; at weight 0.5 it ends halfway.
    AnimationMixerTyped<Quaternion> rotations;
    rotations.add(0.5f, Quaternion::fromRotationZ(1.0f));
    const Quaternion half = rotations.mix(false);
    const Quaternion expected = Quaternion::slerp(Quaternion::fromRotationZ(1.0f), Quaternion(), 0.5f);
    EXPECT_NEAR(half.z, expected.z, 1e-6f);
    EXPECT_NEAR(half.w, expected.w, 1e-6f);
}

TEST_F(AnimationSetTest, PicturesAndZoomsAreNotBlended)
{
    AnimationMixerTyped<ZoomValue> zooms;
    // A blend would land between 2 and 3. Getting exactly 3 shows that one of the values was taken
    // whole.
    zooms.add(2.0f, ZoomValue({1, 1}, {0, 0}, 2.0f));
    zooms.add(1.0f, ZoomValue({5, 5}, {0, 0}, 3.0f));
    EXPECT_EQ(zooms.mix(true).zoom, 3.0f) << "the lowest weight wins";
    EXPECT_TRUE(LogCapture::instance().hasNoEntry());
}

// The 21st value of a frame is reported and dropped; the slots stay intact.
TEST_F(AnimationSetTest, MixerDropsValuesBeyondItsCapacity)
{
    AnimationMixerTyped<float> mixer;
    // Twenty values fill the mixer to its capacity, which the check on `maxMixedAnimations`
    // confirms.
    for (int i = 0; i < 20; ++i)
        mixer.add(1.0f, 1.0f);
    // The value is far from the others so that it would show in the result if it were mixed in or
    // had overwritten a slot.
    mixer.add(1.0f, 1000.0f);
    EXPECT_EQ(mixer.getNumValues(), AnimationMixerTyped<float>::maxMixedAnimations);
    // The match is on the text of the failed condition, so renaming either identifier in the
    // mixer's check breaks this line.
    EXPECT_TRUE(LogCapture::instance().hasFailedCheck("numWeightedValues_ < maxMixedAnimations"));
    EXPECT_NEAR(mixer.mix(true), 1.0f, 1e-5f);
}

TEST_F(AnimationSetTest, BaseAndAdditiveLayersAndSlotWeights)
{
    SceneNode& layered = node("layered");
    // Two sets write the position without competing: priority 0 goes to the position itself and
    // priority 1 to the position addition. The member weight scales the addition, 10 * 0.5 = 5,
    // and leaves the base at {1, 2, 3}.
    bind(layered, setOf("base", constantPosition({1, 2, 3}), positionApplier, 0));
    bind(layered, setOf("add", constantPosition({10, 0, 0}), positionApplier, 1, 0.5f));
    layered.getAnimationController().update(0.0f);
    expectNear(layered.getPosition(), {1, 2, 3}, "base layer");
    expectNear(layered.getPositionAddition(), {5, 0, 0}, "additive layer, weighted");

    SceneNode& blended = node("blended");
    // Both sets have priority 0 and the same target, so here the slots are blended: equal weights
    // of 0 and 10 give 5.
    bind(blended, setOf("zero", constantPosition({0, 0, 0}), positionApplier), 1.0f);
    bind(blended, setOf("ten", constantPosition({10, 0, 0}), positionApplier), 1.0f);
    blended.getAnimationController().update(0.0f);
    expectNear(blended.getPosition(), {5, 0, 0}, "two slots of one weight");
}

// A single enabled set is applied member by member, without the mixers; a
// second enabled slot (an empty set) sends the same set through them. Both
// must leave the node alike, also where members share a target or two
// appliers write one rotation (then the order of the appliers decides).
TEST_F(AnimationSetTest, OneSetAloneEndsAsThroughTheMixers)
{
    struct Member
    {
        AnimationPtr animation;
        const SceneNodeApplier* applier;
        std::uint32_t priority;
        float weight;
    };
    // The two rotations differ clearly, 1 radian against 90 degrees, so the result reveals which
    // applier wrote last.
    const AnimationPtr turn = new AnimationConstant<Quaternion>(Quaternion::fromRotationZ(1.0f));
    const AnimationPtr degrees = new AnimationConstant<float>(90.0f);
    const SceneNodeApplier* turnZ = &SceneObject2dRotationApplier::instance();
    const struct
    {
        const char* what;
        std::vector<Member> members;
        float slotWeight;
    } cases[] = {
        {"base and additive",
         {{constantPosition({1, 2, 3}), &positionApplier, 0, 1},
          {constantPosition({10, 0, 0}), &positionApplier, 1, 0.5f}},
         0.5f},
        {"one target twice",
         {{constantPosition({}), &positionApplier, 0, 1}, {constantPosition({10, 0, 0}), &positionApplier, 0, 3}},
         1},
        {"two rotations", {{turn, &rotationApplier, 0, 1}, {degrees, turnZ, 0, 1}}, 1},
        {"two rotations, other order", {{degrees, turnZ, 0, 1}, {turn, &rotationApplier, 0, 1}}, 1},
        {"two additive rotations", {{degrees, turnZ, 1, 0.5f}, {turn, &rotationApplier, 1, 0.25f}}, 0.5f},
    };
    for (const auto& c : cases)
    {
        SetPtr set = new SceneNodeAnimationSet(CrcString(c.what));
        for (const Member& member : c.members)
            set->addAnimation(member.animation, member.priority, false, 0.0f, member.weight, member.applier);
        // The nodes must be 2D objects, as `SceneObject2dRotationApplier` leaves a plain node
        // unchanged and the rotation cases would then compare nothing.
        SceneObject2d* alone = scene_.createObject2d("alone");
        SceneObject2d* mixed = scene_.createObject2d("mixed");
        scene_.getWorld().attachChild(*alone);
        scene_.getWorld().attachChild(*mixed);
        bind(*alone, set, c.slotWeight);
        bind(*mixed, set, c.slotWeight);
        // An empty set adds no value to the mix. It is there to raise the number of enabled slots
        // to two, which sends the real set through the mixers.
        bind(*mixed, new SceneNodeAnimationSet(CrcString("empty")));
        LogCapture::instance().clear(); // objects without a device report it
        alone->getAnimationController().update(0.0f);
        mixed->getAnimationController().update(0.0f);
        EXPECT_TRUE(LogCapture::instance().errors().empty()) << c.what;
        // Compared exactly, not within a tolerance: both paths have to produce the same floats, so
        // a change in the order of arithmetic in one of them can fail here.
        EXPECT_EQ(alone->getPosition(), mixed->getPosition()) << c.what;
        EXPECT_EQ(alone->getPositionAddition(), mixed->getPositionAddition()) << c.what;
        EXPECT_EQ(alone->getRotation(), mixed->getRotation()) << c.what;
        EXPECT_EQ(alone->getRotationAddition(), mixed->getRotationAddition()) << c.what;
    }
}

// A controller with one enabled set moves and applies its members in one
// walk; beside a second, disabled slot it moves them all first and applies
// them after. Frame by frame both must leave their nodes alike and send the
// same notices: played to the end, looped, backwards, not played, with
// member start times, members listed in another order than their appliers
// take, a member without an applier, and a member added on the way.
TEST_F(AnimationSetTest, LoneSetMovedAndAppliedInOneWalkAsInTwo)
{
    // A case may leave out start and priority. The fourth value in a list is the priority, so
    // `{turn, &rotationApplier, 0, 1}` is an additive rotation starting at 0, which is what gives
    // the comparison of rotation additions something to compare.
    struct Member
    {
        AnimationPtr animation;
        const SceneNodeApplier* applier;
        float start = 0.0f;
        std::uint32_t priority = 0;
    };
    const AnimationPtr rise = floatLine(0.2f, 1, 0.8f);
    const AnimationPtr walk = vectorLine({}, {10, 0, 0}, 1);
    boost::intrusive_ptr<AnimationKeysQuaternion> turn = new AnimationKeysQuaternion;
    turn->setInterpolator(AnimationKeysInterpolatorLinear<Quaternion>::instance());
    turn->insertKey(Quaternion(), 0.0f, false);
    turn->insertKey(Quaternion::fromRotationZ(2.0f), 1.2f, false);
    const AnimationPtr degrees = floatLine(0, 90, 1);
    const SceneNodeApplier* turnZ = &SceneObject2dRotationApplier::instance();
    // Its three tracks do not fit a member state: it plays in an instance of its own.
    boost::intrusive_ptr<AnimationEulerSeparated> tilt = new AnimationEulerSeparated;
    // Track 1 is left unset and the other two differ in length, so the set must cope with an
    // absent track and with one that ends at 0.7 while the other runs on to 1.3.
    tilt->setTrack(0, floatLine(0, 0.5f, 0.7f));
    tilt->setTrack(2, floatLine(0, 1, 1.3f));
    const struct
    {
        const char* what;
        std::vector<Member> members;
        bool looped;
        std::optional<bool> forward; // played so, or not at all
        // Time given to the instance before it plays. "backwards" starts at 1.1, inside its set's
        // length of 1.25 (0.25 + 1 against 1.2), and reaches 0 after about 33 frames. "not played"
        // is held at 0.4 throughout.
        float from;
        bool grows = false;
    } cases[] = {
        {"to the end", {{walk, &positionApplier}, {turn, &rotationApplier}, {rise, &opacityApplier}}, false, true, 0},
        {"looped",
         {{rise, &opacityApplier}, {walk, &positionApplier}, {turn, &rotationApplier, 0, 1}},
         true,
         true,
         0.3f},
        {"backwards", {{turn, &rotationApplier}, {walk, &positionApplier, 0.25f}}, false, false, 1.1f},
        {"not played", {{walk, &positionApplier}, {rise, &opacityApplier}}, false, std::nullopt, 0.4f},
        {"starts and an applier missing",
         {{walk, &positionApplier, 0.5f}, {rise, nullptr}, {rise, &opacityApplier, 0.2f}},
         true,
         true,
         0},
        {"two rotations", {{degrees, turnZ}, {turn, &rotationApplier}}, true, true, 0},
        {"two rotations, other order", {{turn, &rotationApplier}, {degrees, turnZ}}, true, true, 0},
        {"a member added", {{walk, &positionApplier}}, true, true, 0, true},
        {"a member with an instance",
         {{walk, &positionApplier}, {tilt, &rotationApplier}, {rise, &opacityApplier}},
         false,
         true,
         0.1f},
    };
    for (const auto& c : cases)
    {
        SetPtr set = new SceneNodeAnimationSet(CrcString(c.what));
        for (const Member& member : c.members)
            set->addAnimation(member.animation, member.priority, false, member.start, 1.0f, member.applier);
        set->setLooped(c.looped);
        SceneObject2d* nodes[] = {scene_.createObject2d("one walk"), scene_.createObject2d("two walks")};
        RecordingCallback callbacks[2];
        for (int i = 0; i < 2; ++i)
        {
            scene_.getWorld().attachChild(*nodes[i]);
            // The opacity applier needs a renderable component to write to; without one, the
            // opacity members would leave no trace.
            nodes[i]->attachComponent(new OpacityComponent);
            bind(*nodes[i], set, 0.75f, &callbacks[i]);
            SceneNode::Controller& controller = nodes[i]->getAnimationController();
            // The time is set in the case that is not played as well, so the set is applied at
            // `from` and not at 0.
            controller.rewindAnimationSet(set.get(), c.from);
            if (c.forward)
                controller.playAnimationSet(set.get(), std::nullopt, *c.forward);
        }
        // The second slot is disabled and its set empty, so it cannot change the result. Its
        // presence alone makes the second controller move its sets first and apply them after.
        SetPtr unused = new SceneNodeAnimationSet(CrcString("unused"));
        bind(*nodes[1], unused);
        nodes[1]->getAnimationController().findAnimationSet(unused.get())->enabled = false;
        LogCapture::instance().clear(); // objects without a device report it
        // 90 frames of 1/30 second are 3 seconds, longer than any set here. Sets that are not
        // looped reach their end and send their notice, and looped ones wrap at least once.
        for (int frame = 0; frame < 90; ++frame)
        {
            // Frame 20 is about 0.67 seconds in, with both instances playing. They share the set,
            // so both have to rebuild in the same frame for the comparison to hold.
            if (c.grows && frame == 20)
                set->addAnimation(rise, 0, false, 0.1f, 1.0f, &opacityApplier);
            for (SceneObject2d* node : nodes)
                node->getAnimationController().update(1.0f / 30.0f);
            const std::string when = std::string(c.what) + ", frame " + std::to_string(frame);
            EXPECT_EQ(nodes[0]->getPosition(), nodes[1]->getPosition()) << when;
            EXPECT_EQ(nodes[0]->getRotation(), nodes[1]->getRotation()) << when;
            EXPECT_EQ(nodes[0]->getRotationAddition(), nodes[1]->getRotationAddition()) << when;
            const auto opacity = [](const SceneNode& node) {
                // The cast is unchecked and relies on the first component being a renderable one,
                // here the `OpacityComponent` attached above.
                return static_cast<const RenderableComponent&>(*node.getComponents().front()).getOpacity();
            };
            EXPECT_EQ(opacity(*nodes[0]), opacity(*nodes[1])) << when;
            // The whole journals are compared in each frame, so a notice that comes one update
            // early or late on one side fails too.
            EXPECT_EQ(callbacks[0].journal, callbacks[1].journal) << when;
        }
        EXPECT_TRUE(LogCapture::instance().errors().empty()) << c.what;
    }
}

TEST_F(AnimationSetTest, DisabledControllerAndDisabledSlots)
{
    SceneNode& frozen = node("frozen");
    SetPtr set = setOf("move", vectorLine({}, {10, 0, 0}, 1), positionApplier);
    InstPtr frozenInstance = bind(frozen, set);
    frozen.getAnimationController().playAnimationSet(set.get(), std::nullopt);
    // A disabled controller stands still: the instance keeps its time of 0 although it was told to
    // play.
    frozen.getAnimationController().setEnabled(false);
    frozen.getAnimationController().update(0.5f);
    EXPECT_EQ(frozenInstance->getTime(), 0.0f);
    expectNear(frozen.getPosition(), {});

    SceneNode& muted = node("muted");
    RecordingCallback callback;
    InstPtr mutedInstance = bind(muted, set, 1.0f, &callback);
    muted.getAnimationController().playAnimationSet(set.get(), std::nullopt);
    // A disabled slot differs from a disabled controller. Its instance still runs to the end,
    // stops in the second update and notifies in the third, but its values do not reach the node.
    muted.getAnimationController().findAnimationSet(set.get())->enabled = false;
    for (int i = 0; i < 3; ++i)
        muted.getAnimationController().update(0.6f);
    EXPECT_EQ(callback.journal.size(), 1u) << "a disabled slot still advances and finishes";
    expectNear(muted.getPosition(), {});
}

TEST_F(AnimationSetTest, RemovalFromInsideAFinishNotice)
{
    SceneNode& target = node("target");
    SetPtr ending = setOf("ending", constantPosition({7, 0, 0}), positionApplier);
    SetPtr other = setOf("other", constantPosition({1, 0, 0}), positionApplier);
    RecordingCallback callback;
    bind(target, ending, 1.0f, &callback);
    bind(target, other);
    SceneNode::Controller& controller = target.getAnimationController();
    // The action empties a slot while the controller is walking through its slots, so that walk
    // must tolerate entries vanishing under it.
    callback.onFinished = [&] { controller.removeAnimationSet(ending.get()); };
    controller.playAnimationSet(ending.get(), std::nullopt);
    controller.update(0.1f); // stops: length 0
    controller.update(0.1f); // notifies; the set leaves before mixing
    EXPECT_EQ(callback.journal.size(), 1u);
    EXPECT_EQ(controller.getSlots().size(), 1u);
    // With equal weights both sets together would give (7 + 1) / 2 = 4. Reading 1 shows that the
    // removed set no longer took part in the mixing of that same update.
    expectNear(target.getPosition(), {1, 0, 0});

    // The harsher variant: the notice clears the whole controller, including slots the running
    // update has not reached yet.
    callback.onFinished = [&] { controller.removeAllAnimationSets(); };
    bind(target, ending, 1.0f, &callback);
    bind(target, other);
    controller.playAnimationSet(ending.get(), std::nullopt);
    controller.update(0.1f);
    controller.update(0.1f);
    EXPECT_TRUE(controller.getSlots().empty());
}

// Set instances share one pool for their states: instances that come and go
// beside one, also from inside a finish notice, must leave it as it was.
TEST_F(AnimationSetTest, StatesStayWithTheirInstancesWhileOthersComeAndGo)
{
    SetPtr walk = setOf("walk", vectorLine({}, {10, 0, 0}, 2), positionApplier);
    walk->setLooped(true);
    SetPtr hop = setOf("hop", vectorLine({}, {0, 4, 0}, 0.25f), positionApplier);
    // Binds first, since the controller looks the set up among its slots, then sets the time and
    // starts playing from there.
    const auto start = [&](SceneNode& target, const SetPtr& set, float time, RecordingCallback* callback = nullptr) {
        bind(target, set, 1.0f, callback);
        target.getAnimationController().rewindAnimationSet(set.get(), time);
        target.getAnimationController().playAnimationSet(set.get(), std::nullopt);
    };
    std::vector<SceneNode*> walkers;
    for (int i = 0; i < 8; ++i)
    {
        walkers.push_back(&node("walker"));
        // Each walker gets a different start time, 0 to 0.7, so two instances that swapped states
        // would show up as different positions.
        start(*walkers.back(), walk, 0.1f * float(i));
    }
    // The hop ends; its notice drops it and starts another in its place.
    SceneNode& hopper = node("hopper");
    RecordingCallback callback;
    start(hopper, hop, 0.0f, &callback);
    // From inside its own notice the set is removed and bound again with the same callback, so one
    // state is given up and another taken while the update is still running.
    callback.onFinished = [&] {
        hopper.getAnimationController().removeAnimationSet(hop.get());
        start(hopper, hop, 0.0f, &callback);
    };
    for (int frame = 0; frame < 60; ++frame)
    {
        // At frames 5, 15 and so on up to 55 the walkers with odd indices are dropped and
        // restarted. Those with even indices run untouched among them and show whether their
        // states are disturbed.
        if (frame % 10 == 5)
            for (std::size_t i = 1; i < walkers.size(); i += 2)
            {
                walkers[i]->getAnimationController().removeAnimationSet(walk.get());
                walkers[i]->getAnimationController().update(0.0f);
                start(*walkers[i], walk, 0.05f * float(frame));
            }
        for (SceneNode* walker : walkers)
            walker->getAnimationController().update(1.0f / 30.0f);
        hopper.getAnimationController().update(1.0f / 30.0f);
    }
    // The hop lasts 0.25 seconds: eight steps of 1/30 reach its end and one more brings the
    // notice. That is at most nine frames a round, so 60 frames hold at least six rounds.
    EXPECT_GE(callback.journal.size(), 5u);
    SceneNode& reference = node("reference");
    bind(reference, walk);
    bind(reference, hop);
    // Takes the time the played instance has reached, evaluates the same set at that time on a
    // node that never played, and compares the positions. It relies on the set still being bound
    // to `played`, as the lookup result is used unchecked.
    const auto expectAsAlone = [&](SceneNode& played, const SetPtr& set) {
        const float time = played.getAnimationController().findAnimationSet(set.get())->instance->getTime();
        reference.getAnimationController().evaluateAnimation(set.get(), time);
        expectNear(played.getPosition(), reference.getPosition(), played.getName().text.c_str());
    };
    for (SceneNode* walker : walkers)
        expectAsAlone(*walker, walk);
    expectAsAlone(hopper, hop);
}

TEST_F(AnimationSetTest, LookupsByNameAndBySet)
{
    SceneNode& target = node("target");
    SetPtr set = setOf("idle", constantPosition({}), positionApplier);
    SetPtr absent = setOf("absent", constantPosition({}), positionApplier);
    bind(target, set);
    SceneNode::Controller& controller = target.getAnimationController();
    // An unknown name is an ordinary outcome: the call returns false and logs nothing, so callers
    // can try a name on nodes that may not have it.
    EXPECT_FALSE(controller.playAnimationSet(CrcString("absent"), std::nullopt));
    EXPECT_TRUE(LogCapture::instance().lines().empty());
    // The second argument overrides looping for this instance although the set itself is not
    // looped; the third, false, plays it backwards.
    EXPECT_TRUE(controller.playAnimationSet(CrcString("idle"), true, false));
    const SceneNode::AnimationEntry* entry = controller.findAnimationSet(CrcString("idle"));
    ASSERT_NE(entry, nullptr);
    EXPECT_TRUE(entry->instance->isLooped());
    EXPECT_FALSE(entry->instance->isForward());
    // Stopping by set pointer is stricter than playing by name: a set that is not bound fails a
    // check.
    controller.stopAnimationSet(absent.get());
    EXPECT_TRUE(LogCapture::instance().hasFailedCheck("set"));
    controller.removeAnimationSet(absent.get());
    // Removing a set that is not bound is silent. This check needs the failed check from the stop
    // to have been matched first, so the order of these lines matters.
    EXPECT_TRUE(LogCapture::instance().hasNoEntry());
}

TEST_F(AnimationSetTest, EvaluateAnimationWritesTheSetAtThatTimeAtOnce)
{
    SceneNode& target = node("target");
    SetPtr set = setOf("slide", vectorLine({}, {0, 10, 0}, 2), positionApplier);
    bind(target, set);
    target.getAnimationController().evaluateAnimation(set.get(), 1.0f);
    // The expected value is that of the line at 1.001 of 2, 10 * 1.001 / 2 = 5.005; an exact 5
    // would fail the tolerance.
    expectNear(target.getPosition(), {0, 5.005f, 0});
    EXPECT_TRUE(target.isDirty());
}

TEST_F(AnimationSetTest, CopiedNodesGetStoppedSetsUnderTheSourceNames)
{
    SceneNode& source = node("source");
    SetPtr set = setOf("wave", vectorLine({}, {10, 0, 0}, 1), positionApplier);
    InstPtr original = bind(source, set, 0.5f);
    // The copy is looked up below by this alias and not by "wave", so the alias must be carried
    // over to the new instance.
    original->setAlias(CrcString("greeting"));
    source.getAnimationController().playAnimationSet(set.get(), true);
    // Moves the source off 0 while it plays, so that the copy's time of 0 and its stopped state
    // show a fresh start and not a copied one.
    source.getAnimationController().update(0.5f);

    SceneNode* copy = source.clone(scene_);
    const SceneNode::AnimationEntry* entry = copy->findAnimationSetEntry(CrcString("greeting"));
    ASSERT_NE(entry, nullptr);
    EXPECT_NE(entry->instance, original);
    EXPECT_EQ(&entry->instance->getNode(), copy);
    EXPECT_FALSE(entry->instance->isPlaying());
    EXPECT_EQ(entry->instance->getTime(), 0.0f);
    EXPECT_EQ(entry->weight, 0.5f);
    // The clone was not attached to the world, so the test has to delete it itself.
    delete copy;
}

TEST_F(AnimationSetTest, SubtreeOperations)
{
    SceneNode& root = node("root");
    SceneNode& child = node("child", &root);
    // Has no set, so the counts of 2 below show that just the nodes that hold the set are counted,
    // though the walk covers three.
    SceneNode& bare = node("bare", &child);
    SetPtr set = setOf("bob", vectorLine({}, {0, 4, 0}, 2), positionApplier);
    bind(root, set);
    bind(child, set);
    (void)bare;

    EXPECT_EQ(root.playAnimationSetRecursive(CrcString("bob"), false), 2u);
    EXPECT_TRUE(root.isAnimationSetPlaying(CrcString("bob")));
    EXPECT_EQ(root.stopAnimationSetRecursive(CrcString("bob")), 2u);
    EXPECT_FALSE(root.isAnimationSetPlaying(CrcString("bob")));
    // Runs an update first so that the child's dirty state checked below is owed to
    // `setAnimationSetTime`.
    scene_.update(0.0f);
    EXPECT_EQ(root.setAnimationSetTime(CrcString("bob"), 1.0f), 2u);
    EXPECT_TRUE(child.isDirty());
    // Gives the instances found as "bob" the further name "hop", under which they are played next.
    root.linkAnimationSetsRecursive(CrcString("bob"), CrcString("hop"));
    EXPECT_EQ(root.playAnimationSetRecursive(CrcString("hop"), false), 2u);
    root.removeAnimationSetsRecursive();
    EXPECT_EQ(root.playAnimationSetRecursive(CrcString("bob"), false), 0u);
}

TEST_F(AnimationSetTest, NodeUpdateRunsTheControllerBetweenItsHooks)
{
    SceneNode& target = node("target");
    SetPtr set = setOf("rise", vectorLine({}, {0, 0, 10}, 1), positionApplier);
    bind(target, set);
    target.playAnimationSetRecursive(CrcString("rise"), false);
    scene_.update(0.5f);
    // The world position shows the new value within the same update, so the controller has to run
    // before the world transform is computed. The line is read at 0.501: 10 * 0.501 = 5.01.
    expectNear(target.getWorldPosition(), {0, 0, 5.01f});
}

TEST_F(AnimationSetTest, SceneNodeAppliers)
{
    SceneNode& plain = node("plain");
    auto* component = new OpacityComponent;
    plain.attachComponent(component);
    SceneCameraPerspective* camera = scene_.createCameraPerspective("camera", 60.0f, 1.0f, 100.0f);
    scene_.getWorld().attachChild(*camera);

    // The last argument chooses the target: true writes the rotation, false the rotation addition.
    // A quaternion about z holds the sine of half the angle, hence sin(0.5) for 1 radian and
    // sin(0.25) for 0.5.
    SceneNodeRotationAnimationApplier::instance().applyValue(plain, Quaternion::fromRotationZ(1.0f), true);
    SceneNodeRotationAnimationApplier::instance().applyValue(plain, Quaternion::fromRotationZ(0.5f), false);
    EXPECT_NEAR(plain.getRotation().z, std::sin(0.5f), 1e-6f);
    EXPECT_NEAR(plain.getRotationAddition().z, std::sin(0.25f), 1e-6f);

    SceneNodeRenderableOpacityAnimationApplier::instance().applyValue(plain, 1.5f, true);
    SceneNodeRenderableOpacityAnimationApplier::instance().applyValue(plain, 0.25f, false);
    EXPECT_EQ(component->getOpacity(), 1.0f) << "clamped";
    EXPECT_EQ(component->getOpacityFactor(), 0.25f) << "replaced";

    SceneCameraFovApplier::instance().applyValue(*camera, 45.0f, true);
    EXPECT_EQ(camera->getFov(), 45.0f);

    // Appliers for other kinds of nodes leave a plain node alone.
    plain.setScale(2.0f);
    SceneCameraFovApplier::instance().applyValue(plain, 45.0f, true);
    SceneObject2dScaleApplier::instance().applyValue(plain, 5.0f, true);
    SceneObject2dAlphaApplier::instance().applyValue(plain, 0.0f, true);
    SceneObject2dRotationApplier::instance().applyValue(plain, 90.0f, true);
    SceneObject2dVisibleApplier::instance().applyValue(plain, 0.0f, true);
    SceneObject2dEnabledApplier::instance().applyValue(plain, 0.0f, true);
    SceneObject2dZoomApplier::instance().applyValue(plain, ZoomValue({1, 1}, {0, 0}, 3.0f), true);
    SceneObject2dPictureApplier::instance().applyValue(plain, nullptr, true);
    SceneNodeSizeAnimationApplier::instance().applyValue(plain, {4, 4}, true);
    EXPECT_EQ(plain.getScale(), 2.0f);
    EXPECT_TRUE(plain.isEnabled());
    // Had the 90 degrees been written, z would be sin(45 degrees), about 0.707, and not about
    // 0.479.
    EXPECT_NEAR(plain.getRotation().z, std::sin(0.5f), 1e-6f);
}

TEST_F(AnimationSetTest, KeywordsAndStoredIdsFindTheirAppliers)
{
    EXPECT_EQ(findSceneNodeApplier("rotationZ"), &SceneObject2dRotationApplier::instance());
    EXPECT_EQ(findSceneNodeApplier("Position"), nullptr) << "keywords are case-sensitive";
    SceneNodeAnimationSet stored(CrcString("stored"));
    const int ids[] = {SAA_Position, SAA_Rotation, SAA_Alpha3d, SAA_CameraFov};
    for (int id : ids)
    {
        ASSERT_NE(stored.createApplier(id), nullptr) << id;
        EXPECT_EQ(stored.createApplier(id)->getId(), id);
    }
    // An id for which the set creates no applier yields null, so callers have to test the result.
    EXPECT_EQ(stored.createApplier(SAA_Size), nullptr);
}

class NodeRecordTest : public AnimationSetTest
{
protected:
    // Writes the scene into a byte vector. `size` is passed to the archive by reference and ends
    // as the number of bytes written. Readers must use it and not the size of the vector.
    SerializeUtils::Bytes save(Scene& scene, uint32_t& size)
    {
        SerializeUtils::Bytes bytes;
        size = 0;
        SerializeArchiveBinVecSaving saving(bytes, 256, size);
        scene.serialize(saving);
        return bytes;
    }
};

TEST_F(NodeRecordTest, ControllerRoundTrip)
{
    SceneNode& target = node("target");
    SetPtr moves = new SceneNodeAnimationSet(CrcString("moves"));
    moves->addAnimation(vectorLine({}, {0, 10, 0}, 2), 0, false, 0.0f, 1.0f, &positionApplier);
    boost::intrusive_ptr<AnimationEulerSeparated> turn = new AnimationEulerSeparated;
    turn->setTrack(0, floatLine(0, 0, 1));
    turn->setTrack(1, floatLine(0, 0, 1));
    turn->setTrack(2, floatLine(0, 1, 1));
    moves->addAnimation(turn, 1, true, 0.5f, 0.5f, &rotationApplier);
    // Float keys have no stored body: the member comes back without one.
    moves->addAnimation(floatLine(0, 1, 1), 0, false, 0.0f, 1.0f, &opacityApplier);
    moves->setLooped(true);
    bind(target, moves, 0.75f);
    SetPtr removed = setOf("removed", constantPosition({}), positionApplier);
    bind(target, removed);
    // No update follows the removal, so the emptied slot is still in the list when the scene is
    // saved. That is why two slots are expected after loading, the second without a value.
    target.getAnimationController().removeAnimationSet(removed.get());
    // The flags are set against their defaults, so that reading them back proves they were stored.
    target.getAnimationController().findAnimationSet(moves.get())->enabled = false;
    target.getAnimationController().setEnabled(false);

    uint32_t size = 0;
    const SerializeUtils::Bytes bytes = save(scene_, size);
    Scene loaded("loaded");
    SerializeArchiveBinVecLoading loading(bytes.data(), size);
    loaded.serialize(loading);

    SceneNode* copy = loaded.getWorld().findNode("target");
    ASSERT_NE(copy, nullptr);
    SceneNode::Controller& controller = copy->getAnimationController();
    EXPECT_FALSE(controller.isEnabled());
    ASSERT_EQ(controller.getSlots().size(), 2u);
    EXPECT_FALSE(controller.getSlots()[1].has_value());
    const SceneNode::AnimationEntry& entry = *controller.getSlots()[0];
    EXPECT_FALSE(entry.enabled);
    EXPECT_EQ(entry.weight, 0.75f);
    EXPECT_EQ(&entry.instance->getNode(), copy);
    const SceneNodeAnimationSetBase& set = entry.instance->getSet();
    EXPECT_EQ(set.getName(), CrcString("moves"));
    EXPECT_TRUE(set.isLooped());
    ASSERT_EQ(set.getNumAnimations(), 3u);
    // Appliers are compared by address: loading has to return to the shared instance and not
    // create another one.
    EXPECT_EQ(set.getAnimationApplier(1), &rotationApplier);
    EXPECT_EQ(set.getAnimationPriority(1), 1u);
    EXPECT_EQ(set.getAnimationStartTime(1), 0.5f);
    EXPECT_EQ(set.getAnimation(1)->getTypeId(), unsigned(SAT_EulerSeparated));
    EXPECT_EQ(set.getAnimation(2), nullptr);
    // The first member ends at 2 and the turn at 0.5 + 1 = 1.5. The third, read back without its
    // animation, must not add to the length or break its calculation.
    EXPECT_FLOAT_EQ(set.getLength(), 2.0f);

    // Played, the member without an animation is passed over.
    controller.setEnabled(true);
    controller.findAnimationSet(&set)->enabled = true;
    controller.evaluateAnimation(&set, 1.0f);
    expectNear(copy->getPosition(), {0, 5.005f, 0});
}

TEST_F(NodeRecordTest, KeyAnimationsAndTracksWithoutKeysAreLeftOutAtRead)
{
    SceneNode& target = node("target");
    SetPtr set = new SceneNodeAnimationSet(CrcString("hollow"));
    set->addAnimation(new AnimationKeysVector3, 0, false, 0.0f, 1.0f, &positionApplier);
    boost::intrusive_ptr<AnimationEulerSeparated> turn = new AnimationEulerSeparated;
    turn->setTrack(0, new AnimationKeysFloat);
    turn->setTrack(1, floatLine(0, 0, 1));
    turn->setTrack(2, floatLine(0, 1, 1));
    set->addAnimation(turn, 1, false, 0.0f, 1.0f, &rotationApplier);
    // Here the three tracks are empty, so nothing remains of the animation and the member is read
    // back without one. The turn above loses just its first track and stays.
    boost::intrusive_ptr<AnimationVec3Separated> still = new AnimationVec3Separated;
    for (int axis = 0; axis < 3; ++axis)
        still->setTrack(axis, new AnimationKeysFloat);
    set->addAnimation(still, 2, false, 0.0f, 1.0f, &positionApplier);
    bind(target, set);

    uint32_t size = 0;
    const SerializeUtils::Bytes bytes = save(scene_, size);
    LogCapture& log = LogCapture::instance();
    log.clear(); // binding evaluated the empty keys once
    Scene loaded("loaded");
    SerializeArchiveBinVecLoading loading(bytes.data(), size);
    loaded.serialize(loading);

    // Two whole animations are left out, the position keys and `still`. The four tracks are one
    // from the turn and three from `still`.
    EXPECT_EQ(log.count("AnimationSet \"hollow\": a stored key animation has 0 keys; left out"), 2u);
    EXPECT_EQ(log.count("a stored key track has 0 keys; left out"), 4u);
    SceneNode* copy = loaded.getWorld().findNode("target");
    ASSERT_NE(copy, nullptr);
    const SceneNodeAnimationSetBase& read = copy->getAnimationController().getSlots().at(0)->instance->getSet();
    // Members that lost their animation keep their place, so the indices of the others do not
    // shift.
    ASSERT_EQ(read.getNumAnimations(), 3u);
    EXPECT_EQ(read.getAnimation(0), nullptr);
    // The member is returned by its base type; the cast also confirms that the turn came back as
    // the same kind of animation.
    const auto* readTurn = dynamic_cast<const AnimationEulerSeparated*>(read.getAnimation(1));
    ASSERT_NE(readTurn, nullptr);
    EXPECT_FALSE(readTurn->getTrack(0));
    EXPECT_TRUE(readTurn->getTrack(2));
    EXPECT_EQ(read.getAnimation(2), nullptr);
    // Runs the loaded scene for a few steps so that the missing animations and the missing track
    // are met during playback code as well, not just while reading.
    for (float dt : {0.0f, 0.5f, 0.5f})
        loaded.update(dt);
    EXPECT_FALSE(log.contains("debug check"));
}

TEST_F(NodeRecordTest, DamagedSlotCountIsRefusedBeforeAllocating)
{
    SceneNode& target = node("target");
    bind(target, setOf("one", constantPosition({}), positionApplier));
    uint32_t size = 0;
    SerializeUtils::Bytes bytes = save(scene_, size);
    // The controller's slot count is the first uint32 tagged after the
    // component count; find the tagged value 1 that follows the name "target".
    const std::string name = "target";
    auto at = std::search(bytes.begin(), bytes.end(), name.begin(), name.end());
    ASSERT_NE(at, bytes.end());
    bool patched = false;
    // Moves byte by byte, as the record need not begin at a multiple of four. The bound keeps the
    // 16 bytes of the four words within the part that was written.
    for (auto it = at + std::ptrdiff_t(name.size()); it + 16 <= bytes.begin() + size; ++it)
    {
        // component count 0 then slot count 1, each an Uint32 tag (6) and its
        // value; copied, as the bytes need not be aligned.
        uint32_t words[4];
        std::memcpy(words, &*it, sizeof(words));
        if (words[0] == 6 && words[1] == 0 && words[2] == 6 && words[3] == 1)
        {
            // Over two billion slots, far more than the remaining bytes could describe. The loader
            // has to compare the count with the data it has left before it reserves memory.
            const uint32_t huge = 0x7FFFFFFF;
            // Offset 12 is the fourth word, the slot count; the tags and the component count stay
            // intact, so the loader gets as far as the count.
            std::memcpy(&*(it + 12), &huge, sizeof(huge));
            patched = true;
            break;
        }
    }
    // If the record layout changes and the pattern is not found, the test stops here and does not
    // go on to load undamaged data.
    ASSERT_TRUE(patched);
    Scene loaded("loaded");
    SerializeArchiveBinVecLoading loading(bytes.data(), size);
    EXPECT_THROW(loaded.serialize(loading), TiXmlExt::Exception);
    EXPECT_TRUE(LogCapture::instance().contains("more than the data can hold"));
}
} // namespace
