/*
 * Runs an animation set on scene nodes and checks what happens when it ends: the listener is told,
 * the animation object deletes itself and its node is marked for destruction. The fixture writes a
 * one-second slide into a virtual folder and starts the animation managers, and the tests move
 * time forward by calling update by hand. Deletions are counted in the destructors of small
 * subclasses, because an object that deletes itself cannot be asked afterwards.
 */
#include "game/src/fx/anim.h"

#include "engine/internals/engine/animation_man.h"
#include "engine/internals/engine/animation_set_man.h"
#include "engine/internals/engine/scene.h"
#include "engine/internals/engine/scene_node.h"
#include "engine/internals/logger/testing/log_capture.h"
#include "engine/externals/rs/tests/virtual_folder.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// Counts deletions, so a test sees the object delete itself.
class CountedAnim : public Fx::Anim
{
public:
    CountedAnim(SceneNode& node, const std::string& name, int& deleted) : Fx::Anim(node, name), deleted_(deleted) {}
    ~CountedAnim() override { ++deleted_; }

private:
    // Refers to a counter of the test, which has to outlive this object.
    int& deleted_;
};

class CountedNode : public SceneNode
{
public:
    CountedNode(Scene& scene, const char* name, int& deleted) : SceneNode(scene, CrcString(name)), deleted_(deleted) {}
    ~CountedNode() override { ++deleted_; }

private:
    int& deleted_;
};

// Keeps addresses only. The animation is already deleted when a test reads them, so they may be
// compared but not followed.
class EndRecorder : public Fx::AnimCallback
{
public:
    void onAnimEnded(Fx::Anim& anim) override { ended.push_back(&anim); }
    std::vector<Fx::Anim*> ended;
};

class FxAnimTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The log is one shared instance, so messages from earlier tests would otherwise reach the
        // checks for "debug check".
        LogCapture::instance().clear();
        // x runs from 0 to 10 within one second, so half a second gives 5.
        files_.write("/fx/slide.animset", R"(<animation_set>
            <animation applier="position" priority="0" weight="1" start="0" looped="0" type="keys">
              <keys type="vector3"><vector3><key time="0">0 0 0</key><key time="1">10 0 0</key></vector3></keys>
            </animation></animation_set>)");
        AnimationMan::initialize();
        AnimationSetMan::setPreloading(false);
        AnimationSetMan::initialize();
    }

    void TearDown() override
    {
        AnimationSetMan::shutdown();
        AnimationMan::shutdown();
    }

    RsTest::VirtualFolder files_;
    Scene scene_{"fx"};
    int deleted_ = 0;
    EndRecorder recorder_;
};

TEST_F(FxAnimTest, PlaysOnceThenTellsListenersFlagsTheNodeAndDeletesItself)
{
    auto* node = new SceneNode(scene_, "spark");
    scene_.getWorld().attachChild(*node);
    auto* anim = new CountedAnim(*node, "/fx/slide", deleted_);
    anim->getListeners().add(recorder_);

    node->update(0.5f);
    EXPECT_NEAR(node->getPosition().x, 5.0f, 0.05f) << "started by itself, weight 1";
    // 0.5 + 0.6 = 1.1 s, past the last key at 1 s.
    node->update(0.6f); // reaches the end
    EXPECT_EQ(deleted_, 0);
    EXPECT_FALSE(node->isMarkedForDestruction());

    node->update(0.1f); // the finish is told at the next step
    EXPECT_EQ(deleted_, 1);
    ASSERT_EQ(recorder_.ended.size(), 1u);
    EXPECT_EQ(recorder_.ended[0], anim);
    EXPECT_TRUE(node->isMarkedForDestruction()) << "a node with a parent is only flagged";
    EXPECT_FALSE(node->getAnimationController().findAnimationSet(CrcString("/fx/slide"))->instance->isPlaying());

    node->update(1.0f); // the instance lives on in the controller, told nobody
    EXPECT_EQ(recorder_.ended.size(), 1u);
    EXPECT_FALSE(LogCapture::instance().contains("debug check"));
}

TEST_F(FxAnimTest, AParentlessNodeEndsInsideItsOwnUpdateAndGoesAtTheSceneUpdate)
{
    int nodesDeleted = 0;
    auto* node = new CountedNode(scene_, "loose", nodesDeleted);
    new CountedAnim(*node, "/fx/slide", deleted_);
    node->update(2.0f); // reaches the end
    node->update(0.1f); // the finish is told inside the node's own update
    EXPECT_EQ(deleted_, 1);
    EXPECT_TRUE(node->isMarkedForDestruction());
    EXPECT_EQ(nodesDeleted, 0) << "the node outlives its own update";

    // The flagged node is deleted by the scene's update, when none of the node's own calls is
    // running any more.
    scene_.update(0.1f);
    EXPECT_EQ(nodesDeleted, 1);
    EXPECT_FALSE(LogCapture::instance().contains("debug check"));
}

TEST_F(FxAnimTest, AnUnknownSetPlaysTheDefaultAndStillEnds)
{
    auto* node = new SceneNode(scene_, "spark");
    scene_.getWorld().attachChild(*node);
    new CountedAnim(*node, "/fx/missing", deleted_);
    // The end may take up to three frames; the loop stops as soon as the deletion is seen.
    for (int frame = 0; frame < 3 && deleted_ == 0; ++frame)
        node->update(0.1f);
    EXPECT_EQ(deleted_, 1);
    EXPECT_TRUE(node->isMarkedForDestruction());
}
}
