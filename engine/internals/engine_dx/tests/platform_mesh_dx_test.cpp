/*
 * Changes meshes made by the test world's render system and checks the GPU buffers that result. A
 * test locks a mesh's vertices or indices, changes them and unlocks; the unlock makes or reuses a
 * platform buffer at once, unless it comes from another thread or the device is lost. The test
 * then looks at the buffer's size, format, identity or contents. Vertices are set before indices,
 * because the vertex count decides how wide an index is. The render system, window and device are
 * shared between tests, so one that takes the device away also brings it back.
 */
#include "engine/internals/engine/mesh.h"
#include "engine/internals/engine/tests/render_test_world.h"
#include "engine/internals/engine_dx/platform_mesh_dx.h"

#include <gtest/gtest.h>

#include <cstring>
#include <numeric>
#include <thread>
#include <vector>

namespace Gpu = Platform::Gpu;

namespace
{

// The cast is unchecked: it holds only for meshes made by the test world's render system, whose
// platform part is the DX one.
PlatformMeshDX& platformOf(Mesh& mesh)
{
    return static_cast<PlatformMeshDX&>(*mesh.getPlatformMesh());
}

// The unlock is what starts the upload. No vertex values are written, so callers may check sizes
// and buffer identity, but not vertex contents.
void setVertexCount(Mesh& mesh, uint32_t count)
{
    mesh.lockVertices().setNumVertices(count);
    mesh.unlockVertices();
}

// The length passed is a count of indices, not of bytes. Indices go in as 32-bit values whatever
// the buffer's format; they are narrowed to 16 bits on the way to the buffer.
void setIndices(Mesh& mesh, std::vector<uint32_t> indices)
{
    mesh.lockIndices().setIndices(indices.data(), uint32_t(indices.size()));
    mesh.unlockIndices();
}

// Use it on 16-bit buffers only, since the byte size is halved to get the count. It reads the
// whole buffer, so a reserve behind the used indices would be returned too.
std::vector<uint16_t> readIndices16(Gpu::IndexBuffer& buffer)
{
    void* data = nullptr;
    EXPECT_TRUE(Gpu::succeeded(buffer.lock(0, 0, &data, Gpu::Lock::ReadOnly)));
    const auto* begin = static_cast<const uint16_t*>(data);
    // The values are copied out here because the locked pointer must not be used after the unlock.
    std::vector<uint16_t> indices(begin, begin + buffer.description().size / 2);
    buffer.unlock();
    return indices;
}

class PlatformMeshDXTest : public ::testing::Test
{
protected:
    PlatformMeshDXTest() { LogCapture::instance().clear(); }

    boost::intrusive_ptr<Mesh> staticMesh()
    {
        return RenderTestWorld::renderSystem().createStaticMesh(PT_TriangleList);
    }
    // The reserves are percentages, set before the first lock so that the first buffer already
    // takes them into account. With the default of zero a buffer holds exactly the count asked
    // for.
    boost::intrusive_ptr<DynamicMesh> dynamicMesh(uint32_t vertexReserve = 0, uint32_t indexReserve = 0)
    {
        boost::intrusive_ptr<DynamicMesh> mesh = RenderTestWorld::renderSystem().createDynamicMesh(PT_TriangleList);
        mesh->vertexReservePercent_ = vertexReserve;
        mesh->indexReservePercent_ = indexReserve;
        return mesh;
    }
};

// A position takes 12 bytes, a normal 12, a colour 4, the bone indices 4, and each weight or
// texture coordinate component 4. A normal and one 2D channel thus make 12 + 12 + 8 = 32.
TEST_F(PlatformMeshDXTest, VertexFormatFollowsTheArraysPresent)
{
    MeshVertexData normalsAndUv;
    normalsAndUv.setFormat(MeshVertexData::VF_Normals, 1);
    normalsAndUv.setNumVertices(1);
    normalsAndUv.setTexChannelDimensions(0, 2);

    MeshVertexData skinned;
    // Three weights and the packed bone indices count as four blend values, hence XyzB4 with
    // LastBetaUByte4 and 12 + 3 * 4 + 4 = 28 bytes.
    skinned.setNumWeights(3);
    skinned.setFormat(MeshVertexData::VF_BlendWeights, 0);
    skinned.setNumVertices(1);

    MeshVertexData weightsOnly;
    weightsOnly.setNumWeights(2);
    // Without VF_BlendWeights there are no bone indices, but the weights stay: their number comes
    // from setNumWeights, not from the flag.
    weightsOnly.setFormat(0, 2);
    weightsOnly.setNumVertices(1);
    weightsOnly.setTexChannelDimensions(0, 1);
    weightsOnly.setTexChannelDimensions(1, 4);

    MeshVertexData extras;
    // The three extra vectors travel as 3D texture coordinates behind the real channel, so one
    // channel becomes four sets and the vectors add 3 * 12 = 36 bytes.
    extras.setFormat(MeshVertexData::VF_Colours | MeshVertexData::VF_ExtraVectors, 1);
    extras.setNumVertices(1);
    extras.setTexChannelDimensions(0, 3);

    const struct
    {
        const MeshVertexData& data;
        uint32_t format;
        uint32_t size;
        const char* what;
    } cases[] = {
        {normalsAndUv, Gpu::Fvf::Xyz | Gpu::Fvf::Normal | Gpu::Fvf::tex(1), 32, "normal and uv"},
        {skinned, Gpu::Fvf::XyzB4 | Gpu::Fvf::LastBetaUByte4, 28, "three weights and bone indices"},
        {weightsOnly, Gpu::Fvf::XyzB2 | Gpu::Fvf::tex(2) | Gpu::Fvf::texCoordSize1(0) | Gpu::Fvf::texCoordSize4(1),
         12 + 8 + 4 + 16, "two weights, 1D and 4D channels"},
        {extras,
         Gpu::Fvf::Xyz | Gpu::Fvf::Diffuse | Gpu::Fvf::tex(4) | Gpu::Fvf::texCoordSize3(0) |
             Gpu::Fvf::texCoordSize3(1) | Gpu::Fvf::texCoordSize3(2) | Gpu::Fvf::texCoordSize3(3),
         12 + 4 + 12 + 36, "extra vectors after the channels"},
    };
    for (const auto& c : cases)
    {
        uint32_t format = 0;
        uint32_t size = 0;
        PlatformMeshDX::buildVertexFormat(c.data, format, size);
        EXPECT_EQ(format, c.format) << c.what;
        EXPECT_EQ(size, c.size) << c.what;
    }
}

TEST_F(PlatformMeshDXTest, VerticesInterleaveEveryArrayInTheOrderOfTheFormat)
{
    boost::intrusive_ptr<Mesh> mesh = staticMesh();
    MeshVertexData& vd = mesh->lockVertices();
    vd.setNumWeights(2);
    vd.setFormat(MeshVertexData::VF_BlendWeights | MeshVertexData::VF_Normals | MeshVertexData::VF_Colours |
                     MeshVertexData::VF_ExtraVectors,
                 2);
    vd.setTexChannelDimensions(0, 1);
    vd.setTexChannelDimensions(1, 2);
    const uint32_t vertices = 3;
    vd.setNumVertices(vertices);
    struct Field
    {
        void* values;
        uint32_t words;
    };
    // The rows stand in the order the fields must have inside a vertex, with their size in 32-bit
    // words: 3 + 2 + 1 + 3 + 1 + 1 + 2 + 3 + 3 + 3 = 22. Moving a row changes the layout the test
    // demands.
    const Field fields[] = {{vd.getPositions(), 3},         {vd.getWeights(), 2},       {vd.getBoneIndices(), 1},
                            {vd.getNormals(), 3},           {vd.getColours(), 1},       {vd.getTexChannelCoords(0), 1},
                            {vd.getTexChannelCoords(1), 2}, {vd.getExtraVectorsA(), 3}, {vd.getExtraVectorsB(), 3},
                            {vd.getExtraVectorsC(), 3}};
    const uint32_t wordsPerVertex = 22;
    // Word k of vertex v holds v * 22 + k: interleaved, the buffer counts up from 0.
    uint32_t fieldStart = 0;
    for (const Field& field : fields)
    {
        ASSERT_NE(field.values, nullptr);
        for (uint32_t v = 0; v < vertices; ++v)
            for (uint32_t k = 0; k < field.words; ++k)
            {
                // For example, normals start at word 6, so the first normal word of vertex 1 gets
                // 1 * 22 + 6 = 28.
                const uint32_t value = v * wordsPerVertex + fieldStart + k;
                // The source arrays are packed each on its own, so the offset uses the field's
                // word count and not the vertex stride. Copying bytes stores the integer pattern
                // even where the array holds floats.
                std::memcpy(static_cast<uint8_t*>(field.values) + (size_t(v) * field.words + k) * 4, &value, 4);
            }
        fieldStart += field.words;
    }
    // Guards the table itself: with a field left out, the expected count from 0 upwards would have
    // gaps.
    ASSERT_EQ(fieldStart, wordsPerVertex);
    mesh->unlockVertices();

    const std::shared_ptr<Gpu::VertexBuffer> buffer = platformOf(*mesh).getVertexBuffer();
    ASSERT_TRUE(buffer);
    // Three vertices of 22 words give 264 bytes, so there is no padding and no reserve.
    ASSERT_EQ(buffer->description().size, vertices * wordsPerVertex * 4);
    void* data = nullptr;
    ASSERT_TRUE(Gpu::succeeded(buffer->lock(0, 0, &data, Gpu::Lock::ReadOnly)));
    std::vector<uint32_t> words(std::size_t(vertices) * wordsPerVertex);
    // The contents are compared as integers because the stored patterns are counters, not
    // meaningful floats.
    std::memcpy(words.data(), data, words.size() * 4);
    buffer->unlock();
    std::vector<uint32_t> expected(words.size());
    std::iota(expected.begin(), expected.end(), 0u);
    EXPECT_EQ(words, expected);
}

// With a reserve of 50 percent the results are one below the plain product: 8 gives 11 rather than
// 12, and 12 gives 17 rather than 18. The buffer sizes in DynamicBuffersGrowByTheReserve rest on
// the same numbers.
TEST_F(PlatformMeshDXTest, DynamicCapacityAddsTheReserveOverTheLargestCount)
{
    EXPECT_EQ(PlatformMeshDX::dynamicCapacity(8, 50), 11u);
    EXPECT_EQ(PlatformMeshDX::dynamicCapacity(12, 50), 17u);
    EXPECT_EQ(PlatformMeshDX::dynamicCapacity(12, 0), 12u);
    EXPECT_EQ(PlatformMeshDX::dynamicCapacity(0, 20), 0u);
}

TEST_F(PlatformMeshDXTest, StaticBuffersAreSizedExactly)
{
    boost::intrusive_ptr<Mesh> mesh = staticMesh();
    setVertexCount(*mesh, 8);
    // Holding the pointer keeps the old buffer alive, so a new one cannot appear at the same
    // address and pass for it.
    const auto first = platformOf(*mesh).getVertexBuffer();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->description().size, 8u * 12u);
    EXPECT_EQ(first->description().pool, Gpu::Pool::Managed);

    // An unchanged count refills the same buffer; one vertex more needs a new one, as there is no
    // spare room. A vertex is 12 bytes here, a bare position.
    setVertexCount(*mesh, 8);
    EXPECT_EQ(platformOf(*mesh).getVertexBuffer(), first);
    setVertexCount(*mesh, 9);
    EXPECT_NE(platformOf(*mesh).getVertexBuffer(), first);
    EXPECT_EQ(platformOf(*mesh).getVertexBuffer()->description().size, 9u * 12u);
}

TEST_F(PlatformMeshDXTest, DynamicBuffersGrowByTheReserve)
{
    boost::intrusive_ptr<DynamicMesh> mesh = dynamicMesh(50);
    setVertexCount(*mesh, 8);
    const auto first = platformOf(*mesh).getVertexBuffer();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->description().size, 11u * 12u);
    EXPECT_EQ(first->description().usage & Gpu::Usage::Dynamic, Gpu::Usage::Dynamic);

    // Ten vertices still fit the capacity of 11 made for 8, while 12 do not and lead to a buffer
    // for 17.
    setVertexCount(*mesh, 10);
    EXPECT_EQ(platformOf(*mesh).getVertexBuffer(), first);
    setVertexCount(*mesh, 12);
    EXPECT_EQ(platformOf(*mesh).getVertexBuffer()->description().size, 17u * 12u);
    // The mesh remembers the largest count used, 12, and not the capacity of 17 derived from it.
    EXPECT_EQ(mesh->maxVertices_, 12u);

    // Shrinking keeps the large buffer.
    const auto grown = platformOf(*mesh).getVertexBuffer();
    setVertexCount(*mesh, 3);
    EXPECT_EQ(platformOf(*mesh).getVertexBuffer(), grown);
}

TEST_F(PlatformMeshDXTest, IndexWidthFollowsTheVertexCount)
{
    // With 65535 vertices the highest index is 65534, which fits in 16 bits; with 70000 it is
    // 69999, which does not. Three indices take 6 bytes in the first case and 12 in the second.
    const struct
    {
        uint32_t vertices;
        Gpu::Format format;
    } cases[] = {
        {65535, Gpu::Format::Index16},
        {70000, Gpu::Format::Index32},
    };
    for (const auto& c : cases)
    {
        boost::intrusive_ptr<Mesh> mesh = staticMesh();
        setVertexCount(*mesh, c.vertices);
        setIndices(*mesh, {0, 1, c.vertices - 1});
        const auto buffer = platformOf(*mesh).getIndexBuffer();
        ASSERT_TRUE(buffer);
        EXPECT_EQ(buffer->description().format, c.format) << c.vertices;
        EXPECT_EQ(buffer->description().size, 3u * Gpu::bytesPerElement(c.format));
    }
}

TEST_F(PlatformMeshDXTest, GrowingPastSixteenBitIndicesReplacesTheBuffer)
{
    boost::intrusive_ptr<DynamicMesh> mesh = dynamicMesh(0, 100);
    setVertexCount(*mesh, 100);
    setIndices(*mesh, {0, 1, 2});
    const auto narrow = platformOf(*mesh).getIndexBuffer();
    ASSERT_TRUE(narrow);
    ASSERT_EQ(narrow->description().format, Gpu::Format::Index16);

    // The 16-bit buffer would be large enough for three 32-bit indices, but
    // their values no longer fit in 16 bits.
    setVertexCount(*mesh, 70000);
    setIndices(*mesh, {0, 1, 69999});
    const auto wide = platformOf(*mesh).getIndexBuffer();
    ASSERT_TRUE(wide);
    EXPECT_EQ(wide->description().format, Gpu::Format::Index32);
    void* data = nullptr;
    ASSERT_TRUE(Gpu::succeeded(wide->lock(0, 0, &data, Gpu::Lock::ReadOnly)));
    // Cut to 16 bits, 69999 would read back as 69999 - 65536 = 4463.
    EXPECT_EQ(static_cast<const uint32_t*>(data)[2], 69999u);
    wide->unlock();
}

TEST_F(PlatformMeshDXTest, QuadIndicesShareTheWindowBufferWhichIsNeverWritten)
{
    const auto& shared = RenderTestWorld::window().ibQuad_;
    ASSERT_TRUE(shared);
    // The contents are saved first, so that the end of the test can show that no mesh wrote into
    // the shared buffer.
    const std::vector<uint16_t> quad = readIndices16(*shared);

    boost::intrusive_ptr<DynamicMesh> sharing = dynamicMesh();
    setVertexCount(*sharing, 4);
    setIndices(*sharing, {0, 2, 1, 2, 3, 1});
    EXPECT_EQ(platformOf(*sharing).getIndexBuffer(), shared);

    boost::intrusive_ptr<DynamicMesh> own = dynamicMesh();
    setVertexCount(*own, 4);
    // As many indices as the shared quad but in another order: sharing depends on the values, not
    // on the count.
    setIndices(*own, {0, 1, 2, 2, 3, 1});
    ASSERT_TRUE(platformOf(*own).getIndexBuffer());
    EXPECT_NE(platformOf(*own).getIndexBuffer(), shared);

    // A sharing mesh that gets other indices makes a buffer of its own.
    setIndices(*sharing, {3, 2, 1});
    EXPECT_NE(platformOf(*sharing).getIndexBuffer(), shared);
    // The read returns exactly three indices because this mesh has no index reserve.
    EXPECT_EQ(readIndices16(*platformOf(*sharing).getIndexBuffer()), (std::vector<uint16_t>{3, 2, 1}));
    EXPECT_EQ(readIndices16(*shared), quad);
}

TEST_F(PlatformMeshDXTest, MeshWithoutVerticesGetsNoBuffer)
{
    boost::intrusive_ptr<Mesh> mesh = staticMesh();
    setVertexCount(*mesh, 0);
    EXPECT_FALSE(platformOf(*mesh).getVertexBuffer());
    // Drawing must cope with the absent buffer; the test passes this step by getting through the
    // call.
    mesh->getPlatformMesh()->renderImpl(*mesh);
}

TEST_F(PlatformMeshDXTest, UploadsFromOtherThreadsWaitForTheDeferredPass)
{
    boost::intrusive_ptr<Mesh> mesh = staticMesh();
    // Three unlocks off the render thread make just one deferred entry for the mesh, and the
    // pending vertex upload uses the latest count, 6 rather than 5.
    std::thread loader([&] {
        setVertexCount(*mesh, 5);
        setVertexCount(*mesh, 6);
        setIndices(*mesh, {0, 1, 2});
    });
    // Joining first means that the mesh is never read while the loader still changes it.
    loader.join();
    EXPECT_FALSE(platformOf(*mesh).getVertexBuffer());
    EXPECT_TRUE(mesh->getPlatformMesh()->hasPendingUploads());
    EXPECT_EQ(RenderTestWorld::renderSystem().getDeferredResourceCount(), 1u);

    RenderTestWorld::renderSystem().finalizeDeferredResources(1.0f);
    ASSERT_TRUE(platformOf(*mesh).getVertexBuffer());
    EXPECT_EQ(platformOf(*mesh).getVertexBuffer()->description().size, 6u * 12u);
    EXPECT_TRUE(platformOf(*mesh).getIndexBuffer());
    EXPECT_FALSE(mesh->getPlatformMesh()->hasPendingUploads());
}

TEST_F(PlatformMeshDXTest, BuffersAreRebuiltAfterADeviceReset)
{
    boost::intrusive_ptr<Mesh> mesh = staticMesh();
    setVertexCount(*mesh, 4);
    setIndices(*mesh, {0, 1, 2, 2, 1, 3});
    ASSERT_TRUE(platformOf(*mesh).getVertexBuffer());

    RenderTestWorld::device().simulateDeviceLoss(1);
    // The frame that finds the device lost, then the one that resets it.
    RenderTestWorld::renderSystem().update(0.0f);
    RenderTestWorld::renderSystem().update(0.0f);
    RenderTestWorld::renderSystem().update(0.0f);
    ASSERT_FALSE(RenderTestWorld::window().isDeviceLost());
    ASSERT_TRUE(platformOf(*mesh).getVertexBuffer());
    EXPECT_EQ(platformOf(*mesh).getVertexBuffer()->description().size, 4u * 12u);
    // Four vertices allow 16-bit indices, so six of them take 12 bytes.
    EXPECT_EQ(platformOf(*mesh).getIndexBuffer()->description().size, 6u * 2u);
}

TEST_F(PlatformMeshDXTest, NothingIsUploadedWhileTheDeviceIsLost)
{
    boost::intrusive_ptr<Mesh> mesh = staticMesh();
    setVertexCount(*mesh, 3);
    // Calling the notifications directly opens the gap between them, which a full reset would pass
    // through within one update.
    RenderTestWorld::renderSystem().notifyBeforeDeviceReset();
    EXPECT_FALSE(platformOf(*mesh).getVertexBuffer());
    // A change made in the gap is kept by the mesh and uploaded afterwards, so the new buffer has
    // room for 7 vertices and not for the 3 it had before.
    setVertexCount(*mesh, 7);
    EXPECT_FALSE(platformOf(*mesh).getVertexBuffer());
    mesh->getPlatformMesh()->renderImpl(*mesh);
    RenderTestWorld::renderSystem().notifyAfterDeviceReset();
    ASSERT_TRUE(platformOf(*mesh).getVertexBuffer());
    EXPECT_EQ(platformOf(*mesh).getVertexBuffer()->description().size, 7u * 12u);
}

// Dynamic meshes that never grew past a quad keep their vertices in blocks
// of one shared buffer; one that grows leaves it for a buffer of its own and
// keeps that one, as any dynamic mesh keeps its largest buffer.
TEST_F(PlatformMeshDXTest, QuadsShareOneVertexBuffer)
{
    boost::intrusive_ptr<DynamicMesh> first = dynamicMesh();
    boost::intrusive_ptr<DynamicMesh> second = dynamicMesh();
    setVertexCount(*first, 4);
    setVertexCount(*second, 3);
    ASSERT_TRUE(platformOf(*first).isInSharedVertexBuffer());
    ASSERT_TRUE(platformOf(*second).isInSharedVertexBuffer());
    EXPECT_EQ(platformOf(*first).getVertexBuffer(), platformOf(*second).getVertexBuffer());

    // A static mesh gets a buffer of its own even when it is a quad.
    boost::intrusive_ptr<Mesh> still = staticMesh();
    setVertexCount(*still, 4);
    EXPECT_FALSE(platformOf(*still).isInSharedVertexBuffer());
    EXPECT_EQ(platformOf(*still).getVertexBuffer()->description().size, 4u * 12u);

    setVertexCount(*second, 5);
    EXPECT_FALSE(platformOf(*second).isInSharedVertexBuffer());
    EXPECT_EQ(platformOf(*second).getVertexBuffer()->description().size, 5u * 12u);
    // Four vertices would fit a shared block again, but the mesh has once had 5 and does not go
    // back.
    setVertexCount(*second, 4);
    EXPECT_FALSE(platformOf(*second).isInSharedVertexBuffer());
    EXPECT_TRUE(platformOf(*first).isInSharedVertexBuffer());

    // The shared buffer is given up for the reset like the others, and a mesh that was in it
    // returns to it afterwards.
    RenderTestWorld::renderSystem().notifyBeforeDeviceReset();
    EXPECT_FALSE(platformOf(*first).isInSharedVertexBuffer());
    RenderTestWorld::renderSystem().notifyAfterDeviceReset();
    EXPECT_TRUE(platformOf(*first).isInSharedVertexBuffer());
}

} // namespace
