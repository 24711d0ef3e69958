/*
 * Tests a mesh component's opacity, world bounds, cloning, subset rendering and storage. The
 * fixture builds small two-vertex meshes, each with its own material instance, and supplies a
 * scene whose nodes can own the components. World bounds are read after a scene update, which
 * carries the node's transform to its components. The subset test counts log messages, so the
 * shared log is emptied before each test.
 */
#include "engine/internals/engine/material_inst.h"
#include "engine/internals/engine/material_man.h"
#include "engine/internals/engine/mesh.h"
#include "engine/internals/engine/mesh_component.h"
#include "engine/internals/engine/scene.h"
#include "engine/internals/engine/tests/render_test_world.h"
#include "engine/internals/serialize/serialize_archive_bin_vec_loading.h"
#include "engine/internals/serialize/serialize_archive_bin_vec_saving.h"

#include <gtest/gtest.h>

namespace
{
class MeshComponentTest : public ::testing::Test
{
protected:
    // The log is a single object for the whole test program, so messages from earlier tests would
    // upset the counts. Members are constructed before this body runs, so anything logged while
    // creating the scene is dropped too.
    MeshComponentTest() { LogCapture::instance().clear(); }

    // A mesh of the given primitive type over a unit box, with its own instance of the 2D material.
    MeshComponent* component(int primitiveType)
    {
        boost::intrusive_ptr<Mesh> mesh = RenderTestWorld::renderSystem().createStaticMesh(primitiveType);
        MeshVertexData& vd = mesh->lockVertices();
        vd.setNumVertices(2);
        vd.getPositions()[0] = {-1.0f, 0.0f, 0.0f};
        vd.getPositions()[1] = {1.0f, 0.0f, 0.0f};
        // Unlocking recomputes the mesh bounds from the positions, here x from -1 to 1 with no
        // height or depth.
        mesh->unlockVertices();
        boost::intrusive_ptr<MaterialInst> material =
            MaterialMan::instance()->loadResource("/materials/quad_tex")->createInst();
        // The caller receives a raw pointer and must either wrap it in a smart pointer or attach
        // it to a node.
        return new MeshComponent(mesh->createInst(material.get()).get());
    }

    SceneNode& node()
    {
        SceneNode* n = scene_.createNode("node");
        // Attached to the world node so that updating the scene reaches it.
        scene_.getWorld().attachChild(*n);
        return *n;
    }

    Scene scene_{"components"};
};

TEST_F(MeshComponentTest, FinalOpacityIsClampedProductOfBaseAndFactor)
{
    const struct
    {
        float base;
        float factor;
        float expected;
    } cases[] = {
        {0.5f, 4.0f, 1.0f},
        {0.5f, -1.0f, 0.0f},
        {0.5f, 0.5f, 0.25f},
        {1.5f, 1.0f, 1.0f},
    };
    std::unique_ptr<MeshComponent> c(component(PT_TriangleList));
    for (const auto& k : cases)
    {
        // For the first row, 0.5 x 4 = 2 is cut to 1; for the second, 0.5 x -1 = -0.5 is raised to
        // 0.
        c->setOpacity(k.base);
        c->setOpacityFactor(k.factor);
        EXPECT_FLOAT_EQ(c->getFinalOpacity(), k.expected) << k.base << " x " << k.factor;
    }
    c->setOpacity(1.5f);
    // The base value is itself limited when set, which the product alone could not show because
    // that is clamped as well.
    EXPECT_EQ(c->getOpacity(), 1.0f);
}

TEST_F(MeshComponentTest, WorldBoundsFollowTheOwnerButLinesKeepAnEmptyBox)
{
    SceneNode& owner = node();
    MeshComponent* triangles = component(PT_TriangleList);
    MeshComponent* lines = component(PT_LineList);
    owner.attachComponent(triangles);
    owner.attachComponent(lines);
    owner.setScale(2.0f);
    owner.setPosition({10.0f, 20.0f, 0.0f});
    scene_.update(0.0f);

    // Scaling x from -1..1 by 2 gives -2..2, and moving by 10 gives 8..12. The flat y and z just
    // take the node's position.
    EXPECT_EQ(triangles->getWorldAabb(), Aabb({8.0f, 20.0f, 0.0f}, {12.0f, 20.0f, 0.0f}));
    EXPECT_EQ(triangles->getWorldSphere().center_, (Vector3{10.0f, 20.0f, 0.0f}));
    EXPECT_EQ(triangles->getWorldSphere().radius_, 1.0f); // not scaled
    // The line mesh has the same vertices and owner, so the primitive type alone accounts for the
    // invalid box.
    EXPECT_FALSE(lines->getWorldAabb().isValid());
}

TEST_F(MeshComponentTest, CloneGetsItsOwnMaterialParametersAndSharesTheMesh)
{
    std::unique_ptr<MeshComponent> source(component(PT_TriangleList));
    source->setOpacity(0.25f);
    std::unique_ptr<MeshComponent> copy(static_cast<MeshComponent*>(source->clone()));
    EXPECT_EQ(copy->getOpacity(), 0.25f);
    EXPECT_EQ(copy->getMeshInst()->getMesh(), source->getMeshInst()->getMesh());
    EXPECT_NE(copy->getSubsetMaterial(0), source->getSubsetMaterial(0));

    copy->getSubsetMaterial(0)->getParams().getFloats()[7] = 2.0f;
    // The float was written through the copy, so an empty table here shows that the parameters are
    // not shared.
    EXPECT_TRUE(source->getSubsetMaterial(0)->getParams().getFloats().empty());
}

TEST_F(MeshComponentTest, RenderingAnotherSubsetIsReportedAndDrawsAllTheSame)
{
    std::unique_ptr<MeshComponent> c(component(PT_TriangleList));
    c->renderSubset(1);
    EXPECT_EQ(LogCapture::instance().count("debug check (subsetIndex == 0)"), 1u);
}

TEST_F(MeshComponentTest, RecordRoundTripMakesAnEquivalentComponent)
{
    SceneNode& owner = node();
    MeshComponent* saved = component(PT_TriangleStrip);
    owner.attachComponent(saved);
    saved->setOpacity(0.5f);
    saved->getSubsetMaterial(0)->getParams().getFloats()[MaterialParams::hashName("glow")] = 0.75f;
    // Brings the world box up to date before saving, as it is compared at the end.
    scene_.update(0.0f);

    SerializeUtils::Bytes bytes;
    uint32_t position = 0;
    {
        SerializeArchiveBinVecSaving saving(bytes, 256, position);
        saved->serialize(saving);
    }
    MeshComponent loaded;
    // The saver has advanced position from 0 to the number of bytes written, which now serves as
    // the length to read.
    SerializeArchiveBinVecLoading loading(bytes.data(), position);
    loaded.serialize(loading);

    EXPECT_EQ(loaded.getOpacity(), 0.5f);
    const Mesh& mesh = *loaded.getMeshInst()->getMesh();
    // Unlike cloning, loading builds a new mesh, so the checks below compare contents and not
    // addresses.
    EXPECT_NE(&mesh, saved->getMeshInst()->getMesh());
    EXPECT_EQ(mesh.getMeshType(), 1);
    EXPECT_EQ(mesh.getPrimitiveType(), PT_TriangleStrip);
    EXPECT_EQ(mesh.getBoundingBox(), saved->getMeshInst()->getMesh()->getBoundingBox());
    EXPECT_NE(mesh.getPlatformMesh(), nullptr);
    EXPECT_EQ(loaded.getSubsetMaterial(0)->getMaterial(), saved->getSubsetMaterial(0)->getMaterial());
    EXPECT_EQ(loaded.getSubsetMaterial(0)->getParams().getFloats().at(MaterialParams::hashName("glow")), 0.75f);
    // The loaded component has no node and was never updated, so its world box must already be
    // right after loading.
    EXPECT_EQ(loaded.getWorldAabb(), saved->getWorldAabb());
}
} // namespace
