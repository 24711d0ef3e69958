/*
 * Tests mesh geometry: polygon counts, bounds, vertex formats, copying and loading. Two helpers
 * fill meshes through lock and unlock pairs, and unlocking is the step that brings the bounds up
 * to date. Vertex data is also tested on its own, where the format flags and the number of texture
 * channels decide which arrays exist. Misuse is expected to be logged and answered with a harmless
 * default, so the fixture clears the shared log before each test.
 */
#include "engine/internals/engine/mesh.h"
#include "engine/internals/logger/testing/log_capture.h"
#include "engine/internals/serialize/serialize_archive_bin_vec_loading.h"
#include "engine/internals/serialize/serialize_archive_bin_vec_saving.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
boost::intrusive_ptr<Mesh> makeMesh(int primitiveType, uint32_t vertices, std::vector<uint32_t> indices = {})
{
    boost::intrusive_ptr<Mesh> mesh = new StaticMesh(nullptr, primitiveType);
    mesh->lockVertices().setNumVertices(vertices);
    mesh->unlockVertices();
    // An empty list gives the mesh no indices, and polygon counts then come from the number of
    // vertices.
    mesh->lockIndices().setIndices(indices.data(), uint32_t(indices.size()));
    mesh->unlockIndices();
    return mesh;
}

void setPositions(Mesh& mesh, const std::vector<Vector3>& positions)
{
    MeshVertexData& vd = mesh.lockVertices();
    // The array has to be sized first, because the copy writes through a plain pointer that cannot
    // grow it.
    vd.setNumVertices(uint32_t(positions.size()));
    std::copy(positions.begin(), positions.end(), vd.getPositions());
    mesh.unlockVertices();
}

class MeshTest : public ::testing::Test
{
protected:
    MeshTest() { LogCapture::instance().clear(); }
};

TEST_F(MeshTest, PolygonCountFollowsPrimitiveTypeAndIndices)
{
    const struct
    {
        int type;
        uint32_t vertices;
        std::vector<uint32_t> indices;
        uint32_t expected;
    } cases[] = {
        {PT_TriangleList, 6, {}, 2},       {PT_TriangleList, 4, {0, 2, 1, 2, 3, 1}, 2},
        {PT_LineList, 9, {0, 1, 2, 3}, 2}, {PT_TriangleStrip, 1, {}, 0},
        {PT_TriangleStrip, 5, {}, 3},      {PT_LineStrip, 1, {}, 0},
        {PT_LineStrip, 4, {}, 3},          {PT_PointList, 7, {}, 7},
    };
    // Indices take precedence over vertices: 4 vertices with 6 indices make 6 / 3 = 2 triangles.
    // Strips give n - 2 triangles or n - 1 lines, so 5 vertices make 3 triangles. A single vertex
    // must give 0, where unsigned subtraction would wrap to a huge count.
    for (const auto& c : cases)
        EXPECT_EQ(makeMesh(c.type, c.vertices, c.indices)->getNumPolygons(), c.expected) << "type " << c.type;

    // An unknown primitive type yields no polygons and exactly one logged check.
    EXPECT_EQ(makeMesh(9, 3)->getNumPolygons(), 0u);
    EXPECT_EQ(LogCapture::instance().count("debug check (noentry)"), 1u);
}

TEST_F(MeshTest, UnlockRecomputesBoxAndSphere)
{
    boost::intrusive_ptr<Mesh> mesh = makeMesh(PT_TriangleList, 0);
    // Without vertices the box stays invalid, while the sphere falls back to zero radius at the
    // origin.
    EXPECT_FALSE(mesh->getBoundingBox().isValid());
    EXPECT_EQ(mesh->getBoundingSphere().center_, Vector3());
    EXPECT_EQ(mesh->getBoundingSphere().radius_, 0.0f);

    setPositions(*mesh, {{0.0f, 0.0f, 0.0f}, {2.0f, 0.0f, 0.0f}, {0.0f, 4.0f, 0.0f}});
    EXPECT_EQ(mesh->getBoundingBox(), Aabb({0.0f, 0.0f, 0.0f}, {2.0f, 4.0f, 0.0f}));
    EXPECT_EQ(mesh->getBoundingSphere().center_, (Vector3{1.0f, 2.0f, 0.0f}));
    // The box has half extents 1 and 2, so the radius is the square root of 1 + 4.
    EXPECT_FLOAT_EQ(mesh->getBoundingSphere().radius_, std::sqrt(5.0f));
}

TEST_F(MeshTest, FormatSizesOnlyTheFlaggedArrays)
{
    MeshVertexData vd;
    vd.setNumWeights(3);
    vd.setFormat(MeshVertexData::VF_BlendWeights | MeshVertexData::VF_Colours, 0);
    vd.setNumVertices(10);
    EXPECT_NE(vd.getWeights(), nullptr);
    // The blend weight flag brings the bone indices with it; they have no flag of their own here.
    EXPECT_NE(vd.getBoneIndices(), nullptr);

    vd.setFormat(MeshVertexData::VF_Normals, 1);
    // Changing the format keeps the vertex count, so the newly requested normals are sized for 10
    // vertices at once and index 9 is the last one.
    EXPECT_EQ(vd.getNumVertices(), 10u);
    ASSERT_NE(vd.getNormals(), nullptr);
    EXPECT_EQ(vd.getNormals()[9], Vector3());
    EXPECT_EQ(vd.getColours(), nullptr);
    EXPECT_EQ(vd.getWeights(), nullptr);
    EXPECT_EQ(vd.getBoneIndices(), nullptr);
    EXPECT_EQ(vd.getNumTexChannels(), 1u);
    // A new channel starts with no dimensions and has to be given some before its coordinates are
    // used.
    EXPECT_EQ(vd.getTexChannelDimensions(0), 0u);

    vd.setTexChannelDimensions(0, 2);
    ASSERT_NE(vd.getTexChannelCoords(0), nullptr);
    vd.setNumVertices(11);
    // 11 vertices with 2 coordinates take 22 floats, so index 21 is the last and must be zero
    // after growing.
    EXPECT_EQ(vd.getTexChannelCoords(0)[21], 0.0f);

    // Extra vectors need at least one texture channel.
    vd.setFormat(MeshVertexData::VF_ExtraVectors, 0);
    EXPECT_EQ(vd.getExtraVectorsA(), nullptr);
    vd.setFormat(MeshVertexData::VF_ExtraVectors, 1);
    EXPECT_NE(vd.getExtraVectorsC(), nullptr);
    EXPECT_EQ(vd.getExtraBytes().size(), 11u);
}

TEST_F(MeshTest, ChannelOutOfRangeIsReportedAndHarmless)
{
    MeshVertexData vd;
    // Creates one channel, so 0 is the only valid index and 3 is out of range.
    vd.setFormat(0, 1);
    EXPECT_EQ(vd.getTexChannelDimensions(3), 0u);
    vd.setTexChannelDimensions(3, 2);
    EXPECT_EQ(vd.getTexChannelCoords(3), nullptr);
    // One report comes from each of the three calls above: the read gives 0, the write does
    // nothing and the coordinates are null.
    EXPECT_EQ(LogCapture::instance().count("debug check (channel < (uint)texChannels_.size())"), 3u);
}

TEST_F(MeshTest, CopyHasSameGeometryAndNoPlatformMesh)
{
    boost::intrusive_ptr<Mesh> source = makeMesh(PT_TriangleStrip, 0, {0, 1, 2});
    setPositions(*source, {{-1.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, {0.0f, 3.0f, 0.0f}});
    // Copying through the base type turns a static mesh into a plain Mesh that carries the
    // geometry over.
    boost::intrusive_ptr<Mesh> copy = new Mesh(*source);
    EXPECT_EQ(copy->getPlatformMesh(), nullptr);
    EXPECT_EQ(copy->getPrimitiveType(), PT_TriangleStrip);
    EXPECT_TRUE(copy->getIndexData() == source->getIndexData());
    EXPECT_EQ(copy->getBoundingBox(), source->getBoundingBox());
}

TEST_F(MeshTest, LoadedRecordRecomputesBoundsFromPositions)
{
    boost::intrusive_ptr<DynamicMesh> source = new DynamicMesh(nullptr, PT_TriangleList);
    setPositions(*source, {{0.0f, 0.0f, 0.0f}, {2.0f, 0.0f, 0.0f}, {0.0f, 4.0f, 0.0f}});
    source->vertexReservePercent_ = 20;
    source->maxIndices_ = 12;

    SerializeUtils::Bytes bytes;
    uint32_t position = 0;
    SerializeArchiveBinVecSaving saving(bytes, 64, position);
    // A stored box that disagrees with the positions.
    Aabb wrongBox({-9.0f, -9.0f, -9.0f}, {9.0f, 9.0f, 9.0f});
    MeshVertexData vd = source->getVertexData();
    MeshIndexData id = source->getIndexData();
    int primitive = PT_TriangleList;
    Sphere sphere;
    uint32_t maxVertices = 3, vertexReserve = 20, maxIndices = 12, indexReserve = 0;
    // The record is written by hand in the order the mesh reads it, so a change to that order must
    // be made here as well. The values are local variables because the archive operators take
    // non-const references.
    saving % vd % id % primitive % wrongBox % sphere % maxVertices % vertexReserve % maxIndices % indexReserve;

    // Starts with a different primitive type, so the check below passes only if the type came from
    // the record.
    boost::intrusive_ptr<DynamicMesh> loaded = new DynamicMesh(nullptr, PT_PointList);
    SerializeArchiveBinVecLoading loading(bytes.data(), position);
    loaded->serialize(loading);
    EXPECT_EQ(loaded->getPrimitiveType(), PT_TriangleList);
    // Expects the box from 0 to 2 and 0 to 4 that the positions give, not the stored one reaching
    // from -9 to 9.
    EXPECT_EQ(loaded->getBoundingBox(), source->getBoundingBox());
    EXPECT_EQ(loaded->vertexReservePercent_, 20u);
    EXPECT_EQ(loaded->maxIndices_, 12u);
}
} // namespace
