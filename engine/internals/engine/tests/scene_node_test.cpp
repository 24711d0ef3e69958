/*
 * Checks scene nodes against a live Scene: how transforms combine, when they are recomputed, the
 * order of updates and deletions, lookup, cloning and binary records. Ordering is tested by
 * letting JournalNode and JournalComponent append a string for each event to one shared journal,
 * which is then compared as a whole. Nodes and components are created with new and handed to a
 * tree, which deletes them; nodes kept outside a tree are deleted by the test or by a marked
 * node's scene. Failed debug checks and skipped records are observed through the shared
 * LogCapture.
 */
#include "engine/internals/engine/scene.h"
#include "engine/internals/engine/scene_camera_ortho.h"
#include "engine/internals/engine/scene_node.h"
#include "engine/internals/engine/scene_node_component.h"
#include "engine/internals/logger/testing/log_capture.h"
#include "engine/internals/serialize/serialize_archive_bin_vec_loading.h"
#include "engine/internals/serialize/serialize_archive_bin_vec_saving.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace
{
using Journal = std::vector<std::string>;

// A node that writes what happens to it into a shared journal.
class JournalNode : public SceneNode
{
public:
    // The type argument sets what getType reports, so one class can stand for a plain node or for
    // a type the serializer skips. The journal is kept by reference and must outlive the node,
    // because the destructor still writes to it.
    JournalNode(Scene& scene, const char* name, Journal& journal, int type = SNT_Node)
        : SceneNode(scene, name), journal_(journal), type_(type)
    {
    }
    // A copy writes to the same journal as its source, even when it lives in another scene.
    // linkedPairs_ is left out and starts again at 0, so a later value can only come from
    // linkClone on the copy itself.
    JournalNode(const JournalNode& source, Scene& scene)
        : SceneNode(source, scene), journal_(source.journal_), type_(source.type_)
    {
    }
    // This body runs before the base destructor, so the name is still readable and the entry comes
    // ahead of those from children and components deleted by the base.
    ~JournalNode() override { journal_.push_back("~" + getName().text); }

    int getType() const override { return type_; }
    void update(float dt) override
    {
        // Written before the base call, so anything the base triggers is journaled after this
        // entry.
        journal_.push_back("update " + getName().text);
        SceneNode::update(dt);
    }
    void updateComponents(float dt) override
    {
        journal_.push_back("components " + getName().text);
        SceneNode::updateComponents(dt);
    }
    void postUpdate(float dt) override { journal_.push_back("post " + getName().text); }
    // Keeps only the number of pairs handed over by the clone, which is enough to tell whether the
    // whole subtree was covered.
    void linkClone(const ClonePairs& pairs) override { linkedPairs_ = pairs.size(); }
    // Keeps the dynamic type, which the static_cast in the clone test depends on. The caller gets
    // a new node in the given scene.
    SceneNode* cloneSelf(Scene& scene) const override { return new JournalNode(*this, scene); }

    size_t linkedPairs_ = 0;

private:
    Journal& journal_;
    int type_;
};

class JournalComponent : public SceneNodeComponent
{
public:
    JournalComponent(const char* name, Journal& journal, int typeId = CT_Plain, bool cloneable = true)
        : name_(name), journal_(journal), typeId_(typeId), cloneable_(cloneable)
    {
    }
    ~JournalComponent() override { journal_.push_back("~" + name_); }

    int getTypeId() const override { return typeId_; }
    bool isCloneable() const override { return cloneable_; }
    SceneNodeComponent* clone() const override { return new JournalComponent(name_.c_str(), journal_, typeId_); }
    void update(float dt) override { journal_.push_back("component " + name_); }

private:
    std::string name_;
    Journal& journal_;
    int typeId_;
    bool cloneable_;
};

class SceneNodeTest : public ::testing::Test
{
protected:
    // LogCapture is shared by the whole program, so messages from an earlier test would otherwise
    // spoil the exact counts expected below.
    SceneNodeTest() { LogCapture::instance().clear(); }

    // Without a parent the node goes directly under the world. The tree owns the node, so the
    // returned reference holds only until the node is deleted, for instance by a scene update
    // after it was marked.
    SceneNode& node(const char* name, SceneNode* parent = nullptr)
    {
        SceneNode* n = scene_.createNode(name);
        (parent ? *parent : scene_.getWorld()).attachChild(*n);
        return *n;
    }

    // Declared before the scene: nodes still write to it while the scene goes.
    Journal journal_;
    Scene scene_{"test"};
};

// Uses an absolute tolerance because rotations and products of floats rarely give exact values.
void expectNear(const Vector3& actual, const Vector3& expected)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-5f);
    EXPECT_NEAR(actual.y, expected.y, 1e-5f);
    EXPECT_NEAR(actual.z, expected.z, 1e-5f);
}

// The world node is a root only and its own transform is not inherited. If it were, the child's x
// would be 100 + 5 * 3 = 115 and its scale 5.
TEST_F(SceneNodeTest, ChildOfWorldTakesOnlyItsOwnTransform)
{
    SceneNode& child = node("child");
    child.setPosition({3.0f, 4.0f, 0.0f});
    scene_.getWorld().setPosition({100.0f, 0.0f, 0.0f});
    scene_.getWorld().setScale(5.0f);
    scene_.update(0.0f);
    expectNear(child.getWorldPosition(), {3.0f, 4.0f, 0.0f});
    EXPECT_FLOAT_EQ(child.getWorldScale(), 1.0f);
}

// Position: the child's x is 1 + 1 from the addition, times the parent's scale 2, plus the
// parent's 10, giving 14. The world offset is added after scaling, so y stays 5 rather than 10.
// The child's own scale and scale addition affect only its size, not where it sits.
TEST_F(SceneNodeTest, ChildCombinesParentScaleOffsetAndAdditions)
{
    SceneNode& parent = node("parent");
    SceneNode& child = node("child", &parent);
    parent.setPosition({10.0f, 0.0f, 0.0f});
    parent.setScale(2.0f);
    child.setPosition({1.0f, 0.0f, 0.0f});
    child.setWorldOffset({0.0f, 5.0f, 0.0f});
    child.setScale(3.0f);
    // Additions are reset at the start of every scene update, so set them in between.
    child.setPositionAddition({1.0f, 0.0f, 0.0f});
    child.setScaleAddition(0.5f);
    // Parent first, because the child combines with the parent's already computed world values. A
    // scene update can't be used here, as it would reset the additions before they were read.
    parent.refresh();
    child.refresh();
    expectNear(child.getWorldPosition(), {14.0f, 5.0f, 0.0f});
    EXPECT_FLOAT_EQ(child.getWorldScale(), 2.0f * 3.0f * 0.5f);
}

// With row vectors the translation sits in the fourth row, so element (3, 0) is the world x. The
// point (1, 0, 0) becomes (2, 0, 0) by the scale, (0, 2, 0) by the quarter turn, and (10, 3, 0)
// after adding the child's world position (10, 1, 0).
TEST_F(SceneNodeTest, WorldMatrixMapsRowVectorsThroughScaleRotationTranslation)
{
    SceneNode& parent = node("parent");
    SceneNode& child = node("child", &parent);
    parent.setRotation(Quaternion::fromRotationZ(std::numbers::pi_v<float> / 2.0f));
    parent.setPosition({10.0f, 0.0f, 0.0f});
    child.setPosition({1.0f, 0.0f, 0.0f});
    child.setScale(2.0f);
    scene_.update(0.0f);

    // The parent turns +x into +y; the child sits one unit along the turned axis.
    expectNear(child.getWorldPosition(), {10.0f, 1.0f, 0.0f});
    // A point one unit along the child's x: scaled by 2, turned, then moved.
    expectNear(child.getWorldMatrix().transformPoint({1.0f, 0.0f, 0.0f}), {10.0f, 3.0f, 0.0f});
    EXPECT_FLOAT_EQ(child.getWorldMatrix()(3, 0), child.getWorldPosition().x);
}

// The halves separate this rule from similar ones: 2.5 gives 3 where rounding to even would give
// 2, and -1.5 gives -2 where floor(x + 0.5) would give -1. z passes through unrounded.
TEST_F(SceneNodeTest, RoundingNodeRoundsWorldXYHalfAwayFromZero)
{
    const struct
    {
        Vector3 position;
        Vector3 expected;
    } cases[] = {
        {{1.5f, -1.5f, 0.25f}, {2.0f, -2.0f, 0.25f}},
        {{0.49f, -0.49f, 0.0f}, {0.0f, 0.0f, 0.0f}},
        {{2.5f, -2.51f, -0.5f}, {3.0f, -3.0f, -0.5f}},
    };
    for (const auto& c : cases)
    {
        SceneNode& n = node("rounded");
        n.setRoundWorldXY(true);
        n.setPosition(c.position);
        n.refresh();
        expectNear(n.getWorldPosition(), c.expected);
    }
}

// A setter flags only the node it is called on. The flag moves down when that node is refreshed,
// and then only to its direct children, so a grandchild's own flag can be clear while its world
// transform is out of date.
TEST_F(SceneNodeTest, RefreshIsLazyAndPushesDirtinessOneLevelDown)
{
    SceneNode& parent = node("parent");
    SceneNode& child = node("child", &parent);
    SceneNode& grandchild = node("grandchild", &child);
    scene_.update(0.0f);
    // Starts from a fully refreshed tree, so a flag seen later can only come from the calls below.
    ASSERT_FALSE(parent.isDirty());
    ASSERT_FALSE(grandchild.isDirty());

    parent.setPosition({1.0f, 2.0f, 0.0f});
    EXPECT_TRUE(parent.isDirty());
    EXPECT_FALSE(child.isDirty());
    expectNear(child.getWorldPosition(), {0.0f, 0.0f, 0.0f}); // nothing recomputed yet

    // Recomputes the parent, clears its flag and marks the child, without reaching the grandchild.
    parent.refresh();
    EXPECT_FALSE(parent.isDirty());
    EXPECT_TRUE(child.isDirty());
    EXPECT_FALSE(grandchild.isDirty());

    // One scene pass brings the whole subtree up to date, parents first.
    scene_.update(0.0f);
    // The pass refreshes the child, which flags the grandchild before the pass gets to it.
    // Visiting children ahead of their parents would leave the grandchild at the old position.
    expectNear(grandchild.getWorldPosition(), {1.0f, 2.0f, 0.0f});
    EXPECT_FALSE(grandchild.isDirty());

    // A clean refresh touches nothing below.
    parent.refresh();
    EXPECT_FALSE(child.isDirty());
}

// The first four setters pass the values a new node already has: zero offset, scale 1, identity
// rotation and no rounding. None may cause a recompute; the scale of 2 is the first real change.
TEST_F(SceneNodeTest, AdditionSettersFlagOnlyOnChange)
{
    SceneNode& n = node("n");
    n.refresh();
    n.setPositionAddition({0.0f, 0.0f, 0.0f});
    n.setScaleAddition(1.0f);
    n.setRotationAddition(Quaternion());
    n.setRoundWorldXY(false);
    EXPECT_FALSE(n.isDirty());
    n.setScaleAddition(2.0f);
    EXPECT_TRUE(n.isDirty());
}

// Only the step from disabled to enabled flags the node. Setting the current state again does
// nothing, and disabling needs no recompute because scene updates skip disabled nodes.
TEST_F(SceneNodeTest, EnablingSetsDirtyOnlyOnChange)
{
    SceneNode& n = node("n");
    n.refresh();
    n.setEnabled(true);
    EXPECT_FALSE(n.isDirty());
    n.setEnabled(false);
    EXPECT_FALSE(n.isDirty());
    n.setEnabled(true);
    EXPECT_TRUE(n.isDirty());
}

// The tree is world with a and c, b under a, and d under c. Each node finishes its update,
// components and post step before its children start, so "post a" comes ahead of "update b".
// Disabling c silences d too, although d itself is enabled.
TEST_F(SceneNodeTest, SceneUpdatesEnabledNodesInPreOrderAndSkipsDisabledSubtrees)
{
    auto* a = new JournalNode(scene_, "a", journal_);
    auto* b = new JournalNode(scene_, "b", journal_);
    auto* c = new JournalNode(scene_, "c", journal_);
    auto* d = new JournalNode(scene_, "d", journal_);
    scene_.getWorld().attachChild(*a);
    a->attachChild(*b);
    scene_.getWorld().attachChild(*c);
    c->attachChild(*d);
    a->attachComponent(new JournalComponent("ca", journal_));
    c->setEnabled(false);
    // A value other than the default 1, so the check at the end can tell that the reset reached a
    // node the update skipped.
    c->setScaleAddition(3.0f);

    scene_.update(0.1f);
    const Journal expected = {"update a", "components a", "component ca", "post a",
                              "update b", "components b", "post b"};
    EXPECT_EQ(journal_, expected);
    // Additions are reset on disabled nodes too.
    EXPECT_FLOAT_EQ(c->getScaleAddition(), 1.0f);
}

TEST_F(SceneNodeTest, DestructionDeletesChildrenLastToFirstThenComponents)
{
    // Stays unattached, so the journal shows only what deleting this one subtree does.
    auto* parent = new JournalNode(scene_, "parent", journal_);
    for (const char* name : {"a", "b", "c"})
        parent->attachChild(*new JournalNode(scene_, name, journal_));
    parent->attachComponent(new JournalComponent("first", journal_));
    parent->attachComponent(new JournalComponent("second", journal_));
    delete parent;
    // The node's own destructor body runs first, then children go last to
    // first, then components last to first.
    const Journal expected = {"~parent", "~c", "~b", "~a", "~second", "~first"};
    EXPECT_EQ(journal_, expected);
}

// Marking an attached node defers the deletion, so pointers to it remain usable until the next
// scene update. The subtree then goes before the update pass, and neither doomed nor kid gets an
// update entry.
TEST_F(SceneNodeTest, MarkedNodesDieAtTheNextUpdateBeforeAnyNodeIsUpdated)
{
    auto* doomed = new JournalNode(scene_, "doomed", journal_);
    auto* kid = new JournalNode(scene_, "kid", journal_);
    auto* sibling = new JournalNode(scene_, "sibling", journal_);
    scene_.getWorld().attachChild(*doomed);
    doomed->attachChild(*kid);
    scene_.getWorld().attachChild(*sibling);

    doomed->markForDestruction();
    EXPECT_TRUE(journal_.empty()); // attached: only flagged
    // The two are the world and sibling. kid is left out along with doomed, though it was never
    // marked itself.
    EXPECT_EQ(scene_.getWorld().countSubtreeNotMarked(), 2u);

    scene_.update(0.0f);
    const Journal expected = {"~doomed", "~kid", "update sibling", "components sibling", "post sibling"};
    EXPECT_EQ(journal_, expected);
}

// Covers nodes marked while they have no parent. The scene deletes those still loose at its next
// update, last marked first, and then the marked ones in the tree, which gives twice, loose,
// adopted. Marking a node twice must still lead to a single deletion.
TEST_F(SceneNodeTest, MarkedLooseNodesDieAtTheNextUpdateButWorldOnlyFlags)
{
    auto* loose = new JournalNode(scene_, "loose", journal_);
    auto* twice = new JournalNode(scene_, "twice", journal_);
    auto* adopted = new JournalNode(scene_, "adopted", journal_);
    auto* holder = new JournalNode(scene_, "holder", journal_);
    auto* held = new JournalNode(scene_, "held", journal_);
    holder->attachChild(*held);
    loose->markForDestruction();
    twice->markForDestruction();
    twice->markForDestruction();
    adopted->markForDestruction();
    scene_.getWorld().attachChild(*adopted); // now goes with the tree
    held->detach();
    // held is marked while loose, then attached again and deleted through holder before any
    // update. The scene must forget it at that point, or the update below would delete it a second
    // time.
    held->markForDestruction();
    holder->attachChild(*held); // marked, then deleted with its holder
    delete holder;
    EXPECT_EQ(journal_, (Journal{"~holder", "~held"})) << "only flagged";

    journal_.clear();
    // The world can carry the flag but survives the update, since the scene depends on it as its
    // root.
    scene_.getWorld().markForDestruction();
    scene_.update(0.0f);
    EXPECT_EQ(journal_, (Journal{"~twice", "~loose", "~adopted"}));
    EXPECT_TRUE(scene_.getWorld().isMarkedForDestruction());

    journal_.clear();
    {
        // No update runs in this scope, so the scene's destructor is what deletes the marked node.
        Scene gone("gone");
        (new JournalNode(gone, "orphan", journal_))->markForDestruction();
    }
    EXPECT_EQ(journal_, Journal{"~orphan"}) << "a marked loose node dies with its scene";
}

// A marked node reaches another scene's tree as a copy, in a copy of its
// scene or from a record: that scene's update still deletes it.
TEST_F(SceneNodeTest, MarkedNodesCopiedOrLoadedIntoASceneDieAtItsUpdate)
{
    // holder is not marked, so its survival shows that only the marked node is removed.
    node("marked", &node("holder")).markForDestruction();
    // Each entry builds a fresh scene holding a copy of the marked node. The lambdas capture
    // scene_ by reference and leave it in place, so the three ways start from the same tree.
    const std::vector<std::pair<const char*, std::function<std::unique_ptr<Scene>()>>> ways = {
        {"cloned",
         [&] {
             auto target = std::make_unique<Scene>("target");
             // clone returns a node without a parent, so it has to be attached before it is part
             // of the target's tree.
             target->getWorld().attachChild(*scene_.getWorld().findNode("holder")->clone(*target));
             return target;
         }},
        {"scene copied", [&] { return std::make_unique<Scene>(scene_); }},
        {"loaded",
         [&] {
             SerializeUtils::Bytes bytes;
             uint32_t position = 0;
             {
                 // The block ends the saving archive before the loader gets the bytes, with
                 // position as the length of the record.
                 SerializeArchiveBinVecSaving saving(bytes, 256, position);
                 scene_.serialize(saving);
             }
             auto target = std::make_unique<Scene>("target");
             SerializeArchiveBinVecLoading loading(bytes.data(), position);
             target->serialize(loading);
             return target;
         }},
    };
    for (const auto& [way, bring] : ways)
    {
        const std::unique_ptr<Scene> target = bring();
        // Makes sure the node arrived. Without this the check after the update would also pass if
        // the copy had simply dropped marked nodes.
        ASSERT_NE(target->getWorld().findNode("marked"), nullptr) << way;
        target->update(0.0f);
        EXPECT_EQ(target->getWorld().findNode("marked"), nullptr) << way;
        EXPECT_NE(target->getWorld().findNode("holder"), nullptr) << way;
    }
}

// Unlike marked nodes, which die before the pass, a marked component still gets its update and is
// removed afterwards. The component list is therefore not changed while it is being walked.
TEST_F(SceneNodeTest, MarkedComponentsAreDeletedAfterTheUpdatePass)
{
    SceneNode& n = node("n");
    auto* keep = new JournalComponent("keep", journal_);
    auto* drop = new JournalComponent("drop", journal_);
    n.attachComponent(keep);
    n.attachComponent(drop);
    drop->markForDestruction();
    scene_.update(0.0f);
    const Journal expected = {"component keep", "component drop", "~drop"};
    EXPECT_EQ(journal_, expected);
    ASSERT_EQ(n.getComponents().size(), 1u);
    EXPECT_EQ(n.getComponents()[0], keep);
}

TEST_F(SceneNodeTest, DeletingComponentDirectlyDetachesIt)
{
    SceneNode& n = node("n");
    auto* component = new JournalComponent("c", journal_);
    n.attachComponent(component);
    // The destructor has to take the component out of its node's list, or the node would keep a
    // dangling pointer and delete it again later.
    delete component;
    EXPECT_TRUE(n.getComponents().empty());

    // Lives on the stack and was never attached. Detaching it logs one failed check and otherwise
    // leaves the node as it was.
    JournalComponent stranger("stranger", journal_);
    n.detachComponent(&stranger);
    EXPECT_EQ(LogCapture::instance().count("debug check (noentry)"), 1u);
}

TEST_F(SceneNodeTest, AttachChecksSceneAndParentButStaysConsistent)
{
    SceneNode& first = node("first");
    SceneNode& second = node("second");
    SceneNode& child = node("child", &first);
    // The child still has a parent, so a check is logged, yet the move goes through: first is left
    // with only itself and second counts two. The child never sits in both trees, which would mean
    // deleting it twice.
    second.attachChild(child);
    EXPECT_EQ(LogCapture::instance().count("debug check (!child.parent_)"), 1u);
    EXPECT_EQ(first.countSubtree(), 1u);
    EXPECT_EQ(second.countSubtree(), 2u);

    Scene other("other");
    SceneNode* foreign = other.createNode("foreign");
    first.attachChild(*foreign);
    EXPECT_EQ(LogCapture::instance().count("debug check (child.scene_ == scene_)"), 1u);
    // foreign belongs to the local scene, which is destroyed before the fixture's. Taking it out
    // and deleting it here keeps first from holding a node of a scene that is gone.
    foreign->detach();
    delete foreign;
}

// There are two nodes named dup, one under item_a and one directly under the world after it.
// Walking depth first reaches the deeper one first; going level by level would return the other.
TEST_F(SceneNodeTest, LookupsWalkPreOrder)
{
    SceneNode& a = node("item_a");
    SceneNode& dupInA = node("dup", &a);
    node("dup");
    node("item_b");

    EXPECT_EQ(scene_.getWorld().findNode("dup"), &dupInA);
    EXPECT_EQ(scene_.getWorld().findNode("missing"), nullptr);

    std::vector<SceneNode*> found;
    scene_.getWorld().findAllNodes("dup", found);
    EXPECT_EQ(found.size(), 2u);

    std::vector<SceneNode*> matching;
    scene_.getWorld().collectNodesMatching("item_", matching);
    ASSERT_EQ(matching.size(), 2u);
    EXPECT_EQ(matching[0], &a);

    std::vector<SceneNode*> all;
    scene_.getWorld().collectNodesMatching("", all);
    EXPECT_EQ(all.size(), scene_.getWorld().countSubtree());
}

// The copy keeps the position and the order of children but not the rounding flag, and it starts
// dirty so that its world transform is computed in its new place. It has no parent and belongs to
// the caller.
TEST_F(SceneNodeTest, CloneCopiesSubtreeInOrderWithCloneableComponents)
{
    auto* root = new JournalNode(scene_, "root", journal_);
    scene_.getWorld().attachChild(*root);
    for (const char* name : {"x", "y", "z"})
        root->attachChild(*new JournalNode(scene_, name, journal_));
    root->setPosition({1.0f, 2.0f, 3.0f});
    root->setRoundWorldXY(true);
    root->attachComponent(new JournalComponent("kept", journal_));
    // Reports itself as not cloneable, which is why the copy ends up with one component instead of
    // two.
    root->attachComponent(new JournalComponent("particles", journal_, SceneNodeComponent::CT_ParticleMesh, false));

    Scene target("target");
    auto* copy = static_cast<JournalNode*>(root->clone(target));
    EXPECT_EQ(&copy->getScene(), &target);
    EXPECT_EQ(copy->getParent(), nullptr);
    EXPECT_EQ(copy->getPosition(), root->getPosition());
    EXPECT_FALSE(copy->getRoundWorldXY());
    EXPECT_TRUE(copy->isDirty());
    EXPECT_EQ(copy->getComponents().size(), 1u);
    // Root, x, y and z make four pairs, so the link step runs once the whole subtree has been
    // copied.
    EXPECT_EQ(copy->linkedPairs_, 4u);
    std::vector<std::string> names;
    for (SceneNode& child : copy->getChildren())
        names.push_back(child.getName().text);
    EXPECT_EQ(names, (std::vector<std::string>{"x", "y", "z"}));
    // Never attached to the target's tree, so it is deleted by hand, and before its scene goes out
    // of scope.
    delete copy;
}

TEST_F(SceneNodeTest, SceneCopyHasEqualTreeOfNewNodes)
{
    node("a");
    node("b", &node("c"));
    Scene copy(scene_);
    EXPECT_EQ(copy.getName(), "test");
    EXPECT_EQ(copy.getWorld().countSubtree(), scene_.getWorld().countSubtree());
    EXPECT_NE(copy.getWorld().findNode("b"), scene_.getWorld().findNode("b"));
    EXPECT_EQ(&copy.getWorld().findNode("b")->getScene(), &copy);
}

// Both nodes are dirty. Refreshing the child alone would combine it with the parent's old position
// 0 and give x = 1; handling the parent first gives 5 + 1 = 6.
TEST_F(SceneNodeTest, ForceRefreshUpdatesDirtyAncestorsFirst)
{
    SceneNode& parent = node("parent");
    SceneNode& child = node("child", &parent);
    scene_.update(0.0f);
    parent.setPosition({5.0f, 0.0f, 0.0f});
    child.setPosition({1.0f, 0.0f, 0.0f});
    scene_.forceRefresh(&child);
    expectNear(child.getWorldPosition(), {6.0f, 0.0f, 0.0f});
}

// Items of an unknown type are still announced in the record, since loading logs as many skips as
// saving did. The loader must step over each one exactly, or everything after it would be read
// from the wrong place.
TEST_F(SceneNodeTest, RecordSkipsUnknownComponentsAndNodesAndStaysAligned)
{
    auto* root = new JournalNode(scene_, "root", journal_);
    scene_.getWorld().attachChild(*root);
    root->attachComponent(new JournalComponent("plain", journal_));
    root->attachComponent(new JournalComponent("skin", journal_, SceneNodeComponent::CT_Skin));
    root->attachChild(*new JournalNode(scene_, "bone", journal_, SNT_Bone));
    root->attachChild(*scene_.createCameraOrtho("cam", 640.0f, 480.0f, 1.0f, 100.0f, 2));
    // Written after the skipped bone and the camera, so its position comes back intact only if
    // reading stayed aligned through both.
    SceneNode* last = scene_.createNode("last");
    last->setPosition({7.0f, 8.0f, 9.0f});
    root->attachChild(*last);

    SerializeUtils::Bytes bytes;
    uint32_t position = 0;
    {
        SerializeArchiveBinVecSaving saving(bytes, 256, position);
        scene_.serialize(saving);
    }
    EXPECT_EQ(LogCapture::instance().count("Attempting to save unknown scene node component type. Skipping."), 2u);
    EXPECT_EQ(LogCapture::instance().count("Attempting to save unknown scene node type. Skipping."), 1u);

    Scene loaded("loaded");
    SerializeArchiveBinVecLoading loading(bytes.data(), position);
    loaded.serialize(loading);
    EXPECT_EQ(LogCapture::instance().count("Attempting to load unknown scene node component type. Skipping."), 2u);
    EXPECT_EQ(LogCapture::instance().count("Attempting to load unknown scene node type. Skipping."), 1u);

    SceneNode* loadedRoot = loaded.getWorld().findNode("root");
    ASSERT_NE(loadedRoot, nullptr);
    EXPECT_TRUE(loadedRoot->getComponents().empty());
    // Root, cam and last; the bone is not restored.
    EXPECT_EQ(loadedRoot->countSubtree(), 3u);
    EXPECT_EQ(loaded.getWorld().findNode("bone"), nullptr);
    auto* camera = dynamic_cast<SceneCameraOrtho*>(loaded.getWorld().findNode("cam"));
    ASSERT_NE(camera, nullptr);
    EXPECT_FLOAT_EQ(camera->getWidth(), 640.0f);
    EXPECT_EQ(camera->getSizeMode(), 2);
    EXPECT_EQ(loaded.getWorld().findNode("last")->getPosition(), (Vector3{7.0f, 8.0f, 9.0f}));
}

// Alpha is the top byte and the product is cut, not rounded: 255 * 0.5 = 127.5 gives 0x7F, and 128
// * 0.5 = 64 gives 0x40. The colour bytes survive even at opacity 0.
TEST(MultiplyColourAlpha, ScalesOnlyTheAlphaByteWithTruncation)
{
    const struct
    {
        uint32_t colour;
        float opacity;
        uint32_t expected;
    } cases[] = {
        {0xFF102030u, 1.0f, 0xFF102030u},
        {0xFF102030u, 0.5f, 0x7F102030u},
        {0x80FFFFFFu, 0.5f, 0x40FFFFFFu},
        {0xFFABCDEFu, 0.0f, 0x00ABCDEFu},
    };
    for (const auto& c : cases)
        EXPECT_EQ(multiplyColourAlpha(c.colour, c.opacity), c.expected) << std::hex << c.colour << " " << c.opacity;
}
} // namespace
