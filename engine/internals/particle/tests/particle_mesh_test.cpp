/*
 * Checks that a particle system on a scene node steps its emitter correctly and turns live
 * particles into quads with the right corners, texture coordinates, colours and facing. One
 * fixture keeps raw pointers to the per-particle values so that tests can set them. Tests then
 * draw through the component, or run a quad builder and one modifier by hand on the locked mesh. A
 * second fixture nests three systems to check the functions that switch, query or clear a subtree.
 * The generator in both records time steps and births nothing, which leaves births to the tests.
 */
#include "engine/internals/engine/tests/recording_render_system.h"

#include "engine/internals/distribution/distribution_fixed.h"
#include "engine/internals/engine/mesh.h"
#include "engine/internals/engine/scene.h"
#include "engine/internals/engine/scene_camera_ortho.h"
#include "engine/internals/engine/scene_camera_perspective.h"
#include "engine/internals/engine/view.h"
#include "engine/internals/logger/testing/log_capture.h"
#include "engine/internals/particle/mesh/modifier_color_applier.h"
#include "engine/internals/particle/mesh/modifier_compute_billboard_rotation.h"
#include "engine/internals/particle/mesh/modifier_quad_builder.h"
#include "engine/internals/particle/mesh/modifier_rotate_about_local_z.h"
#include "engine/internals/particle/mesh/modifier_tex_channel_quad_mapper.h"
#include "engine/internals/particle/mesh/particle_mesh_component.h"
#include "engine/internals/particle/particle_emitter.h"
#include "engine/internals/particle/particle_parameter_typed_simple.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{
using namespace ParticleMesh;

// Remembers every step it is given; births nothing.
class StepRecorder : public ParticleGenerator
{
public:
    explicit StepRecorder(std::vector<float>& steps) : steps_(steps) {}
    void update(ParticleEmitter&, float dt) override { steps_.push_back(dt); }
    void reset() override {}

private:
    // Owned by the fixture, which declares it before its scene so that it outlives the generators
    // writing to it.
    std::vector<float>& steps_;
};

// The returned reference stays good after the move, because the pointer changes hands while the
// parameter itself stays where it is.
template <class T>
ParticleParameterTypedSimple<T>& addParameter(ParticleEmitter& emitter, const T& value)
{
    auto parameter =
        std::make_unique<ParticleParameterTypedSimple<T>>(DistributionPtr<T>(new DistributionFixed<T>(value)));
    auto& result = *parameter;
    emitter.addParameter(std::move(parameter));
    return result;
}

// One particle system on a node of a scene, with the per-particle values the
// render exporter wires, and the component's five modifiers to pick from.
class ParticleMeshTest : public ::testing::Test
{
protected:
    ParticleMeshTest()
    {
        auto emitter = std::make_unique<ParticleEmitter>();
        emitter->setGenerator(std::make_unique<StepRecorder>(steps_));
        position_ = &addParameter(*emitter, Vector3());
        // The x and y of the size give the quad's width and height, so corners lie 1 and 2 from
        // the centre along its axes; the z of 9 must not show up in the mesh.
        size_ = &addParameter(*emitter, Vector3(2, 4, 9));
        rgb_ = &addParameter(*emitter, Vector3(1, 1, 1));
        alpha_ = &addParameter(*emitter, 1.0f);
        angle_ = &addParameter(*emitter, 0.0f);
        ranges_ = &addParameter(*emitter, IndexRange{});
        cells_ = &addParameter(*emitter, TextureLayoutPos{});
        rotations_ = &addParameter(*emitter, Quaternion());
        emitter_ = emitter.get();
        component_ = new Component(std::move(emitter), nullptr);
        node_ = new SceneNode(scene_, "fx");
        scene_.getWorld().attachChild(*node_);
        node_->attachComponent(component_);
        camera_ = new SceneCameraOrtho(scene_, "camera", 100, 100, -100, 100, false);
        scene_.getWorld().attachChild(*camera_);
    }

    void addQuadBuilder()
    {
        component_->addModifier(new ModifierQuadBuilder(*position_, *rotations_, *size_, *ranges_));
    }

    // One particle per value, the first value on the newest particle.
    void spawn(std::size_t count) { emitter_->spawn(unsigned(count)); }
    // Stops at the shorter of the two sequences, so particles beyond the last value keep what they
    // had.
    template <class T>
    void setEach(ParticleParameterTypedSimple<T>& parameter, const std::vector<T>& values)
    {
        std::size_t i = 0;
        for (ParticleIterator it = emitter_->begin(); it && i < values.size(); ++it, ++i)
            parameter.setValue(it, values[i]);
    }

    // The quad builder, then the modifier, on the component's mesh.
    const MeshVertexData& buildWith(Modifier& modifier)
    {
        // The quad builder has to run first, because it writes the index ranges through which the
        // other modifiers find a particle's vertices. Both work on the same locked buffers, which
        // are unlocked before the mesh is read.
        ModifierQuadBuilder quads(*position_, *rotations_, *size_, *ranges_);
        Mesh& mesh = *component_->getMeshInst()->getMesh();
        ModifierContext context{*component_,         camera_->getView(), *emitter_, *component_->getMeshInst(),
                                mesh.lockVertices(), mesh.lockIndices()};
        quads.modifyMesh(context);
        modifier.modifyMesh(context);
        mesh.unlockVertices();
        mesh.unlockIndices();
        return mesh.getVertexData();
    }

    const MeshVertexData& drawOnce()
    {
        component_->viewSpecificUpdate(camera_->getView());
        return component_->getMeshInst()->getMesh()->getVertexData();
    }

    // Members are destroyed in reverse order, so the scene goes while the render system, its
    // journal and the recorded steps still exist.
    std::vector<std::string> journal_;
    MeshOnlyRenderSystem renderSystem_{journal_};
    std::vector<float> steps_;
    Scene scene_{"particles"};
    ParticleParameterTypedSimple<Vector3>* position_ = nullptr;
    ParticleParameterTypedSimple<Vector3>* size_ = nullptr;
    ParticleParameterTypedSimple<Vector3>* rgb_ = nullptr;
    ParticleParameterTypedSimple<float>* alpha_ = nullptr;
    ParticleParameterTypedSimple<float>* angle_ = nullptr;
    ParticleParameterTypedSimple<IndexRange>* ranges_ = nullptr;
    ParticleParameterTypedSimple<TextureLayoutPos>* cells_ = nullptr;
    ParticleParameterTypedSimple<Quaternion>* rotations_ = nullptr;
    ParticleEmitter* emitter_ = nullptr;
    Component* component_ = nullptr;
    SceneNode* node_ = nullptr;
    SceneCameraOrtho* camera_ = nullptr;
};

void expectNear(const Vector3& actual, const Vector3& expected, float tolerance = 1e-4f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// Pending time adds up over calls and is spent by the next update in steps of 0.1 s, with the rest
// as a shorter step, before the frame's own 0.02 s. For 0.35 s that is three tenths, 0.05 and then
// 0.02; two calls of 0.2 s give four tenths and no rest.
TEST_F(ParticleMeshTest, PresimulationStepsByTenthsBeforeTheFrameStep)
{
    struct Case
    {
        std::vector<float> presims;
        std::vector<float> steps;
    };
    const Case cases[] = {
        {{0.35f}, {0.1f, 0.1f, 0.1f, 0.05f, 0.02f}},
        {{0.2f, 0.2f}, {0.1f, 0.1f, 0.1f, 0.1f, 0.02f}},
        {{0.0f}, {0.02f}},
        {{}, {0.02f}},
    };
    for (const Case& c : cases)
    {
        steps_.clear();
        for (float t : c.presims)
            component_->presimulate(t);
        component_->update(0.02f);
        ASSERT_EQ(steps_.size(), c.steps.size());
        for (std::size_t i = 0; i < steps_.size(); ++i)
            EXPECT_NEAR(steps_[i], c.steps[i], 1e-5f) << i;
        steps_.clear();
        component_->update(0.02f);
        EXPECT_EQ(steps_.size(), 1u) << "pre-simulation runs once";
    }
}

// Subtracting a tenth no longer changes a huge or infinite time: the steps
// are counted, and such a time is cut to the limit with a logged line.
TEST_F(ParticleMeshTest, PresimulationOfAHugeOrNonFiniteTimeIsCutAndLogged)
{
    const struct
    {
        float presim;
        std::size_t steps;
    } cases[] = {
        {std::numeric_limits<float>::infinity(), 600},
        {1e9f, 600},
        {std::numeric_limits<float>::quiet_NaN(), 0},
    };
    for (const auto& c : cases)
    {
        steps_.clear();
        LogCapture log;
        component_->presimulate(c.presim);
        component_->update(0.0f);
        // The extra step is the frame's own, recorded even with a length of 0. Infinity and 1e9
        // are cut to 600 steps, which make 60 s; not-a-number gives none.
        EXPECT_EQ(steps_.size(), c.steps + 1) << c.presim;
        EXPECT_TRUE(log.contains("pre-simulation")) << c.presim;
    }
}

// Before rotation the corners run lower left, upper left, upper right, lower right. For the second
// particle, corner 0 starts at (-1, -2); a quarter turn makes that (2, -1), and adding the
// position (10, 20, 30) gives (12, 19, 30).
TEST_F(ParticleMeshTest, QuadCornersFollowSizeRotationAndPosition)
{
    addQuadBuilder();
    spawn(2);
    setEach(*position_, {Vector3(0, 0, 0), Vector3(10, 20, 30)});
    setEach(*rotations_, {Quaternion(), Quaternion::fromAxisAngle(Math::axisZ, 3.14159265f / 2)});
    const MeshVertexData& vertices = drawOnce();
    ASSERT_EQ(vertices.getNumVertices(), 8u);
    const Vector3 expected[8] = {{-1, -2, 0},
                                 {-1, 2, 0},
                                 {1, 2, 0},
                                 {1, -2, 0},
                                 // turned a quarter about z: right is +y, up is -x
                                 {12, 19, 30},
                                 {8, 19, 30},
                                 {8, 21, 30},
                                 {12, 21, 30}};
    for (int i = 0; i < 8; ++i)
        expectNear(vertices.getPositions()[i], expected[i]);
    const MeshIndexData& indices = component_->getMeshInst()->getMesh()->getIndexData();
    const std::vector<std::uint32_t> quadIndices(indices.getIndices(), indices.getIndices() + indices.getNumIndices());
    // A quad is two triangles sharing the edge from corner 0 to corner 2. The second quad's
    // indices are offset by its first vertex, 4.
    EXPECT_EQ(quadIndices, (std::vector<std::uint32_t>{0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7}));
    ParticleIterator second = ++emitter_->begin();
    EXPECT_EQ(ranges_->getValue(second), (IndexRange{6, 6, 4, 4}));
    EXPECT_EQ(component_->getNumSubsets(), 1u);
}

TEST_F(ParticleMeshTest, NoLiveParticlesLeaveAnEmptyMesh)
{
    addQuadBuilder();
    spawn(3);
    // The first draw puts twelve vertices in the mesh, so that the second one has something to
    // remove.
    drawOnce();
    emitter_->clear();
    const MeshVertexData& vertices = drawOnce();
    EXPECT_EQ(vertices.getNumVertices(), 0u);
    EXPECT_EQ(component_->getMeshInst()->getMesh()->getIndexData().getNumIndices(), 0u);
}

TEST_F(ParticleMeshTest, CellCoordinatesOfBothMappers)
{
    spawn(1);
    setEach(*cells_, {TextureLayoutPos{1, 0}});
    ModifierTexChannelQuadMapper2D flat(0, 4, 4, *ranges_, *cells_);
    ModifierTexChannelQuadMapper3D upright(0, 4, 4, *ranges_, *cells_);
    // Cell (1, 0) of a 4 by 4 layout spans u 0.25 to 0.5 and v 0 to 0.25. Both mappers give the
    // corners the same u; they differ in v, which is 0 at the lower corners for flat and 0.25
    // there for upright.
    const struct
    {
        Modifier* mapper;
        float uv[8];
    } cases[] = {
        {&flat, {0.25f, 0.0f, 0.25f, 0.25f, 0.5f, 0.25f, 0.5f, 0.0f}},
        {&upright, {0.25f, 0.25f, 0.25f, 0.0f, 0.5f, 0.0f, 0.5f, 0.25f}},
    };
    for (const auto& c : cases)
    {
        const MeshVertexData& vertices = buildWith(*c.mapper);
        ASSERT_EQ(vertices.getTexChannelDimensions(0), 2u);
        for (int i = 0; i < 8; ++i)
            EXPECT_FLOAT_EQ(vertices.getTexChannelCoords(0)[i], c.uv[i]) << i;
    }
}

TEST_F(ParticleMeshTest, ColoursAreClampedFadedAndPacked)
{
    spawn(1);
    ModifierColorApplier colours(*ranges_, *rgb_, *alpha_);
    // Channels are clamped to 0..1, scaled by 255 and cut to a whole number, with alpha in the top
    // byte, then red, green and blue. Red 2.0 becomes FF, and green 0.5 becomes 127, or 7F. In the
    // second row alpha 3.0 is clamped before the opacity of 0.5 is applied; the other order would
    // give FF instead of 7F.
    const struct
    {
        Vector3 rgb;
        float alpha;
        float opacity;
        std::uint32_t packed;
    } cases[] = {
        {{2.0f, 0.5f, -1.0f}, 0.5f, 1.0f, 0x7FFF7F00},
        {{0.0f, 1.0f, 0.0f}, 3.0f, 0.5f, 0x7F00FF00},
        {{0.2f, 0.2f, 0.2f}, -1.0f, 1.0f, 0x00333333},
    };
    for (const auto& c : cases)
    {
        setEach(*rgb_, {c.rgb});
        setEach(*alpha_, {c.alpha});
        component_->setOpacity(c.opacity);
        const MeshVertexData& vertices = buildWith(colours);
        ASSERT_NE(vertices.getColours(), nullptr);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(vertices.getColours()[i], c.packed) << std::hex << c.packed;
    }
}

TEST_F(ParticleMeshTest, LocalRotationTurnsCornersAboutTheQuadAxis)
{
    spawn(1);
    setEach(*position_, {Vector3(5, 5, 0)});
    // The angle is in degrees, and the turn is about the particle's position. About the origin,
    // corner (4, 3) would go to (-3, 4) instead of (7, 4).
    setEach(*angle_, {90.0f});
    ModifierRotateAboutLocalZ turn(*ranges_, *position_, *rotations_, *angle_);
    const MeshVertexData& vertices = buildWith(turn);
    // (-1, -2) about the centre by a quarter turn is (2, -1).
    const Vector3 expected[4] = {{7, 4, 0}, {3, 4, 0}, {3, 6, 0}, {7, 6, 0}};
    for (int i = 0; i < 4; ++i)
        expectNear(vertices.getPositions()[i], expected[i]);
}

TEST_F(ParticleMeshTest, BillboardsFaceTheCamera)
{
    spawn(2);
    setEach(*position_, {Vector3(0, 0, 10), Vector3(10, 0, 0)});
    // An unturned camera would look along z, the direction unrotated quads already face, and the
    // check would prove nothing. The refresh and updateView below carry the turn into the view
    // that the modifier gets.
    camera_->setRotation(Quaternion::fromAxisAngle(Math::axisY, 3.14159265f / 2));
    camera_->refresh();
    camera_->updateView(1.0f);
    ASSERT_TRUE(camera_->getView().isOrthographic());
    ModifierComputeBillboardRotation facing(*position_, *rotations_);
    // The quads are built before the new rotations are written. That does not matter here, since
    // the checks below read the rotations and not the vertices.
    buildWith(facing);
    const Vector3 forward = camera_->getWorldRotation().rotate(Math::axisZ);
    for (ParticleIterator it = emitter_->begin(); it; ++it)
        expectNear(rotations_->getValue(it).rotate(Math::axisZ), forward, 5e-3f);

    SceneCameraPerspective* eye = new SceneCameraPerspective(scene_, "eye", 60, 1, 100);
    scene_.getWorld().attachChild(*eye);
    eye->refresh();
    eye->updateView(1.0f);
    ASSERT_FALSE(eye->getView().isOrthographic());
    // buildWith uses the first camera's view, so the context for the perspective one is put
    // together here.
    Mesh& mesh = *component_->getMeshInst()->getMesh();
    ModifierContext context{*component_,         eye->getView(),    *emitter_, *component_->getMeshInst(),
                            mesh.lockVertices(), mesh.lockIndices()};
    facing.modifyMesh(context);
    mesh.unlockVertices();
    mesh.unlockIndices();
    for (ParticleIterator it = emitter_->begin(); it; ++it)
    {
        // Under a perspective view the quad's axis follows the line from the eye to the particle,
        // so the expected direction is worked out per particle instead of being one shared
        // forward.
        Vector3 toParticle = position_->getValue(it) - eye->getWorldPosition();
        toParticle /= std::sqrt(Math::dot(toParticle, toParticle));
        SCOPED_TRACE(position_->getValue(it).x);
        expectNear(rotations_->getValue(it).rotate(Math::axisZ), toParticle, 5e-3f);
    }
}

TEST_F(ParticleMeshTest, WorldEmissionDrawsWithIdentityLocalWithTheNode)
{
    node_->setPosition(Vector3(3, 4, 5));
    // Brings the node's world position up to date before the component's update passes it to the
    // emitter as the spawn position.
    node_->refresh();
    component_->update(0.0f);
    expectNear(emitter_->spawnPosition(), Vector3(3, 4, 5));

    emitter_->setWorldEmitting(true);
    // World-emitted particles already hold world positions, and the node's matrix would move them
    // a second time. Local ones get the node's own matrix, which is checked by address rather than
    // by value.
    EXPECT_EQ(*component_->viewSpecificUpdate(camera_->getView()), Matrix44());
    emitter_->setWorldEmitting(false);
    EXPECT_EQ(component_->viewSpecificUpdate(camera_->getView()), &node_->getWorldMatrix());
}

TEST_F(ParticleMeshTest, FreeComponentsAndCopiesDoNothing)
{
    LogCapture log;
    auto* loose = new Component(std::make_unique<ParticleEmitter>(), nullptr);
    loose->update(0.1f);
    EXPECT_TRUE(log.hasFailedCheck("getParent()"));
    // No node has taken this component, so the test deletes it itself.
    delete loose;

    std::unique_ptr<SceneNodeComponent> copy(component_->clone());
    EXPECT_TRUE(log.contains("ParticleMesh::Component::Component"));
    EXPECT_FALSE(static_cast<Component&>(*copy).isReady());
    EXPECT_EQ(static_cast<Component&>(*copy).getNumSubsets(), 0u);
}

// A small tree of nodes, each with its own particle system.
class ParticleTreeTest : public ::testing::Test
{
protected:
    // The calls to addNode fix the order in emitters_: 0 is root, 1 hidden and 2 leaf, and the
    // tests index by it. The bare node gets no particle system, to show how the functions treat
    // such a node.
    ParticleTreeTest()
    {
        root_ = addNode(scene_.getWorld(), "root");
        hidden_ = addNode(*root_, "hidden");
        leaf_ = addNode(*hidden_, "leaf");
        bare_ = new SceneNode(scene_, "bare");
        root_->attachChild(*bare_);
    }

    SceneNode* addNode(SceneNode& parent, const char* name)
    {
        auto* node = new SceneNode(scene_, name);
        parent.attachChild(*node);
        auto emitter = std::make_unique<ParticleEmitter>();
        emitter->setGenerator(std::make_unique<StepRecorder>(steps_));
        emitters_.push_back(emitter.get());
        node->attachComponent(new Component(std::move(emitter), nullptr));
        return node;
    }

    std::vector<std::string> journal_;
    MeshOnlyRenderSystem renderSystem_{journal_};
    std::vector<float> steps_;
    Scene scene_{"tree"};
    std::vector<ParticleEmitter*> emitters_;
    SceneNode* root_ = nullptr;
    SceneNode* hidden_ = nullptr;
    SceneNode* leaf_ = nullptr;
    SceneNode* bare_ = nullptr;
};

TEST_F(ParticleTreeTest, EmissionIsSwitchedAndQueriedOverTheSubtree)
{
    setEmittingRecursive(*hidden_, false);
    EXPECT_TRUE(isEmitting(*root_));
    EXPECT_FALSE(isEmittingRecursive(*hidden_));
    EXPECT_FALSE(emitters_[2]->generator()->isActive());
    setEmitting(*root_, false);
    EXPECT_FALSE(isEmittingRecursive(*root_));
    setEmittingRecursive(*root_, true);
    EXPECT_TRUE(isEmitting(*leaf_));
    // A node without a particle system counts as not emitting, even after the whole subtree was
    // switched on.
    EXPECT_FALSE(isEmitting(*bare_));
}

TEST_F(ParticleTreeTest, DisabledSubtreesCountAsFinishedOnlyWhenSkipped)
{
    EXPECT_TRUE(noParticlesAliveRecursive(*root_, false));
    emitters_[2]->spawn(3);
    // Just hidden is disabled, but the leaf with the three particles lies below it. With the flag
    // true the walk leaves out that branch and finds nothing alive; with false it still finds the
    // three.
    hidden_->setEnabled(false);
    EXPECT_TRUE(noParticlesAlive(*root_));
    EXPECT_FALSE(noParticlesAlive(*leaf_));
    EXPECT_FALSE(noParticlesAliveRecursive(*root_, false));
    EXPECT_TRUE(noParticlesAliveRecursive(*root_, true));
    hidden_->setEnabled(true);
    EXPECT_FALSE(noParticlesAliveRecursive(*root_, true));

    emitters_[0]->spawn(1);
    // Clears the root's own particle and leaves the three in the leaf, unlike the recursive call
    // further down.
    clearParticles(*root_);
    EXPECT_EQ(emitters_[0]->liveCount(), 0u);
    EXPECT_EQ(emitters_[2]->liveCount(), 3u);
    clearParticlesRecursive(*root_);
    EXPECT_TRUE(noParticlesAliveRecursive(*root_, false));
}

}
