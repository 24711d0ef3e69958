/*
 * Checks the life of a timed particle effect on a node: it emits for its run time, stops the
 * generator, waits until no particle is alive and then leaves the node without components. The
 * tests step the node's components by hand and read the generator, the live count and the
 * component list after each step. Since the effect deletes itself, its pointers may be used only
 * while the node still lists components.
 */
#include "game/src/fx/particles_start_stop.h"

#include "engine/internals/engine/mesh.h"
#include "engine/internals/engine/scene.h"
#include "engine/internals/engine/scene_node.h"
#include "engine/internals/engine/tests/recording_render_system.h"
#include "engine/internals/logger/testing/log_capture.h"
#include "engine/internals/particle/mesh/particle_mesh_component.h"
#include "engine/internals/particle/particle_emitter.h"
#include "engine/internals/particle/particle_generator.h"
#include "engine/common/particles_layout/tests/layout_fixtures.h"
#include "engine/externals/rs/tests/virtual_folder.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
// One spark every 0.1 s, each living 0.55 s.
class ParticlesStartStopTest : public ::testing::Test
{
protected:
    ParticlesStartStopTest()
    {
        folder_.write("/fx/sparks.psysl", layoutText("moving_sparks.psysl"));
        scene_.getWorld().attachChild(*node_);
    }

    std::vector<std::string> journal_;
    // Built from journal_, so it has to stay declared below it.
    MeshOnlyRenderSystem renderSystem_{journal_};
    RsTest::VirtualFolder folder_;
    LogCapture log_;
    Scene scene_{"fx"};
    // Needs scene_ to be built first; the fixture's constructor then attaches it to the world.
    SceneNode* node_ = new SceneNode(scene_, "effect");
};

struct EffectRun
{
    float runTime;
    int stopUpdate; // the update (from 1) that switches the generator off
    bool disableNode;
};

class ParticlesStartStopRunTest : public ParticlesStartStopTest, public ::testing::WithParamInterface<EffectRun>
{
};

// Each update takes 0.5 s off the run time, and the generator stops once the rest is below 0. A
// run time of 0.7 s leaves 0.2 after the first update and -0.3 after the second, so stopUpdate is
// 2.
TEST_P(ParticlesStartStopRunTest, StopsAfterTheRunTimeAndGoesWhenTheLastParticleHasDied)
{
    const EffectRun run = GetParam();
    auto* effect = new Fx::ParticlesStartStop("/fx/sparks.psysl", *node_, run.runTime, run.disableNode);
    ParticleMesh::Component* particles = effect->getParticleComponent();
    ASSERT_TRUE(particles);
    ASSERT_EQ(node_->getComponents().size(), 2u);
    EXPECT_EQ(node_->getComponents()[0], effect) << "updated before the particles";
    EXPECT_EQ(node_->getComponents()[1], particles);
    // Refers into the particle component, so it must not be read after the removal; the branch for
    // an empty node returns before that.
    const ParticleGenerator& generator = *particles->getEmitter()->generator();
    EXPECT_TRUE(generator.isActive());

    unsigned liveBefore = 0;
    for (int update = 1; update <= 20; ++update)
    {
        node_->updateComponents(0.5f);
        if (node_->getComponents().empty())
        {
            EXPECT_GE(update, run.stopUpdate);
            EXPECT_EQ(liveBefore, 0u) << "removed only once no particle is alive";
            EXPECT_EQ(node_->isEnabled(), !run.disableNode);
            return;
        }
        EXPECT_EQ(generator.isActive(), update < run.stopUpdate) << "update " << update;
        EXPECT_EQ(effect->isStopped(), update >= run.stopUpdate) << "update " << update;
        EXPECT_TRUE(node_->isEnabled()) << "disabled only at the end";
        if (update >= run.stopUpdate)
        {
            // liveBefore is the count after the previous update. It starts at 0, so a case that
            // stops at update 1 must also be gone at update 1.
            EXPECT_GT(liveBefore, 0u) << "should have gone at update " << update;
        }
        liveBefore = particles->getEmitter()->liveCount();
    }
    // Twenty updates make 10 s, well beyond the longest run time of 2 s plus the 0.55 s a spark
    // lives.
    FAIL() << "never removed";
}

INSTANTIATE_TEST_SUITE_P(Cases, ParticlesStartStopRunTest,
                         ::testing::Values(EffectRun{2.0f, 5, false}, // time left 0 after four updates is not below 0
                                           EffectRun{2.0f, 5, true}, EffectRun{0.0f, 1, true},
                                           EffectRun{-3.0f, 1, false}, EffectRun{0.2f, 1, false},
                                           EffectRun{0.7f, 2, false}));

TEST_F(ParticlesStartStopTest, ARunTimeOfZeroGoesAtTheFirstUpdateWithoutABirth)
{
    new Fx::ParticlesStartStop("/fx/sparks.psysl", *node_, 0.0f, false);
    node_->updateComponents(0.5f);
    EXPECT_TRUE(node_->getComponents().empty());
}

TEST_F(ParticlesStartStopTest, ADisabledNodeStaysDisabledAndAMissingLayoutGoesAtOnce)
{
    node_->setEnabled(false);
    auto* effect = new Fx::ParticlesStartStop("/fx/missing.psysl", *node_, 5.0f, true);
    EXPECT_FALSE(effect->getParticleComponent());
    EXPECT_TRUE(log_.contains("\"/fx/missing.psysl\""));
    // Only the effect itself is attached, and it goes at the first update although 5 s were asked
    // for.
    ASSERT_EQ(node_->getComponents().size(), 1u);
    node_->updateComponents(0.1f);
    EXPECT_TRUE(node_->getComponents().empty());
    EXPECT_FALSE(node_->isEnabled());
}

TEST_F(ParticlesStartStopTest, ANodeCopyLeavesTheEffectBehind)
{
    new Fx::ParticlesStartStop("/fx/sparks.psysl", *node_, 1.0f, false);
    std::unique_ptr<SceneNode> copy(node_->clone(scene_));
    // Each component is tested by its type, so that others may be copied along.
    for (SceneNodeComponent* component : copy->getComponents())
        EXPECT_FALSE(dynamic_cast<Fx::ParticlesStartStop*>(component));
}

TEST_F(ParticlesStartStopTest, ACloneStartsAFreshEffectOnTheSameNodeWithTheTimeLeft)
{
    auto* effect = new Fx::ParticlesStartStop("/fx/sparks.psysl", *node_, 1.0f, false);
    node_->updateComponents(0.25f);
    auto* clone = static_cast<Fx::ParticlesStartStop*>(effect->clone());
    // Two components come from the first effect and two from the clone, which attaches itself to
    // the node.
    ASSERT_EQ(node_->getComponents().size(), 4u);
    EXPECT_EQ(node_->getComponents()[2], clone);
    EXPECT_EQ(node_->getComponents()[3], clone->getParticleComponent());
    EXPECT_FLOAT_EQ(clone->getTimeLeft(), 0.75f);
}
}
