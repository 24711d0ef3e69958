/*
 * Runs bone skinning on small hand-made meshes and checks the positions a skin leaves in the mesh
 * it draws. The fixture builds a mesh with blend data, attaches a skin to an owner node and hands
 * it back so that a test can add bones. Tests that look at skinned positions update the scene
 * first and the skin after it, then copy the result out. Others cover destroyed bones, cloning and
 * saving, partly through the shared message log, which the fixture clears before a test body runs.
 */
#include "engine/internals/engine/mesh.h"
#include "engine/internals/engine/mesh_inst.h"
#include "engine/internals/engine/scene.h"
#include "engine/internals/engine/scene_bone.h"
#include "engine/internals/engine/skin_component.h"
#include "engine/internals/logger/testing/log_capture.h"
#include "engine/internals/serialize/serialize_archive_bin_vec_loading.h"
#include "engine/internals/serialize/serialize_archive_bin_vec_saving.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
// The indices are packed one per byte, lowest byte first: 0x0100 pairs weights[0] with bone 0 and
// weights[1] with bone 1. Four bytes leave room for four indices.
struct SkinVertex
{
    Vector3 position;
    uint32_t boneIndices;
    std::vector<float> weights; // numWeights entries
};

// Relies on a default Matrix44 being the identity, as the tests that pass Matrix44() for the bind
// matrix do.
Matrix44 translation(const Vector3& t)
{
    Matrix44 m;
    m(3, 0) = t.x;
    m(3, 1) = t.y;
    m(3, 2) = t.z;
    return m;
}

// The empty assembly takes the pointer and claims to touch memory, so the optimiser must assume
// the bytes are read and cannot drop the writes that filled them.
void keepWritten(const void* p)
{
    asm volatile("" : : "r"(p) : "memory");
}

// The tolerance absorbs float rounding from the matrix products and weighted sums.
void expectNear(const Vector3& actual, const Vector3& expected)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-5f);
    EXPECT_NEAR(actual.y, expected.y, 1e-5f);
    EXPECT_NEAR(actual.z, expected.z, 1e-5f);
}

class SkinComponentTest : public ::testing::Test
{
protected:
    SkinComponentTest() { LogCapture::instance().clear(); }

    // A skin over a mesh with the given blend data, on a node under the world.
    SkinComponent& skin(const std::vector<SkinVertex>& vertices, uint32_t numWeights, SceneNode* owner = nullptr)
    {
        MeshPtr mesh(new Mesh(nullptr, PT_TriangleList));
        MeshVertexData& vd = mesh->lockVertices();
        vd.setFormat(MeshVertexData::VF_BlendWeights, 0);
        vd.setNumWeights(numWeights);
        vd.setNumVertices(uint32_t(vertices.size()));
        for (size_t i = 0; i < vertices.size(); ++i)
        {
            vd.getPositions()[i] = vertices[i].position;
            vd.getBoneIndices()[i] = vertices[i].boneIndices;
            // Weights lie flat, numWeights per vertex: with two weights, vertex 1 fills slots 2
            // and 3. A vertex must bring at least numWeights entries because the index is
            // unchecked; with zero weights nothing is written.
            for (uint32_t k = 0; k < numWeights; ++k)
                vd.getWeights()[i * numWeights + k] = vertices[i].weights[k];
        }
        mesh->unlockVertices();
        if (!owner)
            owner = node("owner");
        // The owner node receives the component as a raw pointer, so the returned reference must
        // not be used after that node has been destroyed.
        auto* component = new SkinComponent(mesh->createInst(nullptr).get());
        owner->attachComponent(component);
        return *component;
    }

    template <typename T = SceneNode>
    T* node(const char* name, SceneNode* parent = nullptr, bool bone = false)
    {
        SceneNode* n = bone ? scene_.createBone(name) : scene_.createNode(name);
        (parent ? *parent : scene_.getWorld()).attachChild(*n);
        // The cast is unchecked: asking for a SceneBone is valid only with the bone flag set,
        // which the bone() helper takes care of.
        return static_cast<T*>(n);
    }
    SceneBone* bone(const char* name, const Vector3& position, SceneNode* parent = nullptr)
    {
        SceneBone* b = node<SceneBone>(name, parent, true);
        b->setPosition(position);
        return b;
    }

    static std::vector<Vector3> drawn(const SkinComponent& skin)
    {
        // Reads the mesh of the instance, where the skinned result lands, and not the rest mesh
        // that serves as input. The positions are copied out, so a later update does not change
        // them.
        const MeshVertexData& vd = skin.getMeshInst()->getMesh()->getVertexData();
        return {vd.getPositions(), vd.getPositions() + vd.getNumVertices()};
    }

    Scene scene_{"skins"};
};

// Bone and owner share one transform, so the owner's inverse undoes the bone: (1, 2, 3) scales and
// moves to (4, 7, 10) and comes back to (1, 2, 3).
TEST_F(SkinComponentTest, BoneAtTheOwnersTransformLeavesRestPositions)
{
    SceneNode* owner = node("owner");
    owner->setPosition({2.0f, 3.0f, 4.0f});
    owner->setScale(2.0f);
    SceneBone* b = bone("b", {2.0f, 3.0f, 4.0f});
    b->setScale(2.0f);
    SkinComponent& s = skin({{{1.0f, 2.0f, 3.0f}, 0, {1.0f}}, {{-5.0f, 0.5f, 0.0f}, 0, {1.0f}}}, 1, owner);
    s.addBone(b, Matrix44());
    scene_.update(0.0f);
    s.update(0.0f);
    const std::vector<Vector3> positions = drawn(s);
    expectNear(positions[0], {1.0f, 2.0f, 3.0f});
    expectNear(positions[1], {-5.0f, 0.5f, 0.0f});
}

// Vertex 0 gets 0.25 * 0 + 0.75 * 4 = 3. Vertex 1 names the second bone first, which puts x = 1 at
// 5 with weight 0.5 and at 1 with weight 0.25; the sum of 2.75 is not divided by the total weight
// of 0.75.
TEST_F(SkinComponentTest, WeightsBlendBoneTransformsAsStored)
{
    SceneBone* first = bone("first", {});
    SceneBone* second = bone("second", {4.0f, 0.0f, 0.0f});
    // Bone indices 0 and 1; weights not normalised and no implicit rest weight.
    SkinComponent& s = skin({{{}, 0x0100, {0.25f, 0.75f}}, {{1.0f, 0.0f, 0.0f}, 0x0001, {0.5f, 0.25f}}}, 2);
    s.addBone(first, Matrix44());
    s.addBone(second, Matrix44());
    scene_.update(0.0f);
    s.update(0.0f);
    const std::vector<Vector3> positions = drawn(s);
    expectNear(positions[0], {3.0f, 0.0f, 0.0f});
    expectNear(positions[1], {0.5f * 5.0f + 0.25f * 1.0f, 0.0f, 0.0f});
}

// The bind matrix applies before the bone, the owner's inverse after it.
TEST_F(SkinComponentTest, BindAndOwnerTransformsEnterTheSkinningMatrix)
{
    SceneNode* owner = node("owner");
    owner->setPosition({0.0f, 1.0f, 0.0f});
    SceneBone* b = bone("b", {4.0f, 0.0f, 0.0f});
    SkinComponent& s = skin({{{1.0f, 0.0f, 0.0f}, 0, {1.0f}}}, 1, owner);
    s.addBone(b, translation({0.0f, 0.0f, 2.0f}));
    scene_.update(0.0f);
    s.update(0.0f);
    // Rest x = 1 plus the bone's 4 gives 5, the owner's height of 1 is subtracted from y, and the
    // bind matrix supplies z = 2.
    expectNear(drawn(s)[0], {5.0f, -1.0f, 2.0f});
}

// With no weights the blended sum is empty, hence zero, wherever the bone stands.
TEST_F(SkinComponentTest, NoWeightsCollapseEveryPositionToTheOrigin)
{
    SceneBone* b = bone("b", {4.0f, 4.0f, 4.0f});
    SkinComponent& s = skin({{{1.0f, 2.0f, 3.0f}, 0, {}}, {{7.0f, 8.0f, 9.0f}, 0, {}}}, 0);
    s.addBone(b, Matrix44());
    scene_.update(0.0f);
    s.update(0.0f);
    for (const Vector3& p : drawn(s))
        expectNear(p, {});
    // Only positions are rewritten; the rest copy keeps its data.
    expectNear(s.getRestMesh()->getVertexData().getPositions()[1], {7.0f, 8.0f, 9.0f});
}

TEST_F(SkinComponentTest, MoreThanFourWeightsIsReportedAndTheUpdateGoesOn)
{
    SceneBone* b = bone("b", {1.0f, 0.0f, 0.0f});
    // The fifth weight is large so that its use would show: added on bone 0 it would move x from 1
    // to 6.
    SkinComponent& s = skin({{{}, 0, {1.0f, 0.0f, 0.0f, 0.0f, 5.0f}}}, 5);
    s.addBone(b, Matrix44());
    scene_.update(0.0f);
    s.update(0.0f);
    EXPECT_TRUE(LogCapture::instance().hasFailedCheck("numWeights <= 4"));
    expectNear(drawn(s)[0], {1.0f, 0.0f, 0.0f});
}

TEST_F(SkinComponentTest, BoneIndexBeyondTheBonesIsSkipped)
{
    // Freed non-zero bytes beyond the bone list make a read past its end visible.
    {
        std::vector<unsigned char> junk(1 << 16, 0xAB);
        keepWritten(junk.data());
    }
    SceneBone* b = bone("b", {2.0f, 0.0f, 0.0f});
    // The second weight points at bone 255 while the skin has one. Its share is dropped and not
    // handed to the valid bone, so x is 0.5 * 2 = 1.
    SkinComponent& s = skin({{{}, 0xFF00, {0.5f, 0.5f}}}, 2);
    s.addBone(b, Matrix44());
    scene_.update(0.0f);
    s.update(0.0f);
    expectNear(drawn(s)[0], {1.0f, 0.0f, 0.0f});
}

TEST_F(SkinComponentTest, DestroyedBoneBecomesNullAndIsSkipped)
{
    SceneBone* kept = bone("kept", {2.0f, 0.0f, 0.0f});
    SceneBone* doomed = bone("doomed", {40.0f, 0.0f, 0.0f});
    SkinComponent& s = skin({{{}, 0x0100, {0.5f, 0.5f}}}, 2);
    s.addBone(kept, Matrix44());
    s.addBone(doomed, Matrix44());
    doomed->markForDestruction();
    scene_.update(0.0f);
    // The destroyed bone keeps its slot as null, because the vertices refer to bones by position
    // in this list. Its half weight adds nothing; the live bone would have brought x to 21 instead
    // of 1.
    ASSERT_EQ(s.getBones().size(), 2u);
    EXPECT_EQ(s.getBones()[0].bone, kept);
    EXPECT_EQ(s.getBones()[1].bone, nullptr);
    s.update(0.0f);
    expectNear(drawn(s)[0], {1.0f, 0.0f, 0.0f});

    // A skin destroyed before its bone leaves the bone nothing to notify.
    s.getParent()->markForDestruction();
    scene_.update(0.0f);
    delete &kept->detach();
}

TEST_F(SkinComponentTest, ClonesShareRestAndDrawnMeshesAndFollowCopiedBones)
{
    SceneNode* root = node("root");
    SceneBone* inside = bone("inside", {2.0f, 0.0f, 0.0f}, root);
    // This bone hangs under the world, outside the cloned subtree, so the copy has no counterpart
    // to link to. Its slot becomes null and one debug check is logged.
    SceneBone* outside = bone("outside", {});
    SceneNode* owner = node("owner", root);
    SkinComponent& s = skin({{{}, 0x0100, {1.0f, 0.0f}}}, 2, owner);
    s.addBone(inside, Matrix44());
    s.addBone(outside, Matrix44());

    std::unique_ptr<SceneNode> copy(root->clone(scene_));
    EXPECT_EQ(LogCapture::instance().count("debug check (linkBone)"), 1u);
    auto* copySkin = dynamic_cast<SkinComponent*>(copy->findNode("owner")->getComponents().at(0));
    ASSERT_NE(copySkin, nullptr);
    EXPECT_EQ(copySkin->getBones()[0].bone, copy->findNode("inside"));
    EXPECT_EQ(copySkin->getBones()[1].bone, nullptr);
    EXPECT_EQ(copySkin->getRestMesh(), s.getRestMesh());
    EXPECT_EQ(copySkin->getMeshInst()->getMesh(), s.getMeshInst()->getMesh());
    EXPECT_NE(copySkin->getMeshInst(), s.getMeshInst());

    // The copy's bones are watched by the copy: destroying them leaves no dangling entry.
    delete &copy->findNode("inside")->detach();
    EXPECT_EQ(copySkin->getBones()[0].bone, nullptr);
    EXPECT_EQ(s.getBones()[0].bone, inside);
}

TEST_F(SkinComponentTest, SavedNodeKeepsOnlyTheSkinsTypeId)
{
    SceneNode* owner = node("owner");
    SkinComponent& s = skin({{{}, 0, {1.0f}}}, 1, owner);
    s.addBone(bone("b", {}), Matrix44());

    SerializeUtils::Bytes bytes;
    uint32_t position = 0;
    {
        // The inner scope ends the archive before the bytes are read back. It starts at position
        // 0, and the same variable then gives the loader its length.
        SerializeArchiveBinVecSaving saving(bytes, 256, position);
        scene_.serialize(saving);
    }
    EXPECT_EQ(LogCapture::instance().count("Attempting to save unknown scene node component type. Skipping."), 1u);
    EXPECT_FALSE(LogCapture::instance().hasNoEntry());

    Scene loaded("loaded");
    SerializeArchiveBinVecLoading loading(bytes.data(), position);
    loaded.serialize(loading);
    SceneNode* loadedOwner = loaded.getWorld().findNode("owner");
    ASSERT_NE(loadedOwner, nullptr);
    EXPECT_TRUE(loadedOwner->getComponents().empty());
    EXPECT_EQ(loaded.getWorld().findNode("b"), nullptr);
}

TEST_F(SkinComponentTest, BoneCopiesAreBones)
{
    SceneBone* b = bone("b", {1.0f, 2.0f, 3.0f});
    EXPECT_EQ(b->getType(), SNT_Bone);
    // Cloning through the base class must still yield a bone, so both the type value and the
    // dynamic type are checked.
    std::unique_ptr<SceneNode> copy(b->clone(scene_));
    EXPECT_EQ(copy->getType(), SNT_Bone);
    EXPECT_NE(dynamic_cast<SceneBone*>(copy.get()), nullptr);
    EXPECT_EQ(copy->getPosition(), (Vector3{1.0f, 2.0f, 3.0f}));
}
} // namespace
