/*
 * Checks that vertices and indices reach the right pixels when buffers are switched, replaced,
 * grown or partly refilled between draws. The fixture shows the vertex colour alone on a black
 * target, so a single pixel tells which vertices and indices were used. Tests fill buffers through
 * lock, copy and unlock, then draw a four-vertex quad as two triangles, or read the buffer's bytes
 * back where pixels would not tell enough.
 */
#include "platform/gpu/tests/gpu_test_support.h"

#include <epoxy/gl.h>

#include <cstring>

namespace Platform::Gpu::Testing
{
namespace
{
// Position and colour only.
struct PlainVertex
{
    // Position, then colour, in the order plainFvf names them, 16 bytes in all. Fields and flags
    // have to change together, as the stride passed to draws is this struct's size.
    float x, y, z;
    uint32_t diffuse;
};
constexpr uint32_t plainFvf = Fvf::Xyz | Fvf::Diffuse;

class VertexStorageTest : public DeviceFixture
{
protected:
    void SetUp() override
    {
        DeviceFixture::SetUp();
        // Taking the diffuse argument alone leaves textures out, so the texture coordinates of the
        // wider vertex layout do not affect the colour.
        device_->setTextureStageState(0, TextureStageState::ColorOp, static_cast<uint32_t>(TextureOp::SelectArg1));
        device_->setTextureStageState(0, TextureStageState::ColorArg1, TextureArg::Diffuse);
        device_->setTransform(TransformState::Projection, pixelProjection(Width, Height));
        device_->clear(ClearFlag::Target, Black, 1.0f, 0);
    }

    template <typename T>
    std::shared_ptr<VertexBuffer> vertexBuffer(const std::vector<T>& vertices, uint32_t fvf)
    {
        const auto size = static_cast<uint32_t>(vertices.size() * sizeof(T));
        auto buffer = device_->createVertexBuffer(size, Usage::WriteOnly, fvf, Pool::Managed);
        void* data = nullptr;
        // An offset and size of 0 lock the whole buffer. The check is an EXPECT because ASSERT
        // cannot be used in a function that returns a value.
        EXPECT_EQ(buffer->lock(0, 0, &data, 0), Result::Ok);
        std::memcpy(data, vertices.data(), size);
        EXPECT_EQ(buffer->unlock(), Result::Ok);
        return buffer;
    }

    std::shared_ptr<IndexBuffer> indexBuffer(const std::vector<uint16_t>& indices)
    {
        const auto size = static_cast<uint32_t>(indices.size() * 2);
        auto buffer = device_->createIndexBuffer(size, Usage::WriteOnly, Format::Index16, Pool::Managed);
        void* data = nullptr;
        EXPECT_EQ(buffer->lock(0, 0, &data, 0), Result::Ok);
        std::memcpy(data, indices.data(), size);
        EXPECT_EQ(buffer->unlock(), Result::Ok);
        return buffer;
    }

    void drawIndexed(const std::shared_ptr<VertexBuffer>& vertices, uint32_t fvf, uint32_t stride,
                     const std::shared_ptr<IndexBuffer>& indices, int32_t baseVertex = 0)
    {
        device_->setFvf(fvf);
        device_->setStreamSource(vertices, 0, stride);
        device_->setIndices(indices);
        // Draws two triangles, six indices, over four vertices. baseVertex is added to each index,
        // so the same index buffer can draw a quad anywhere in a larger vertex buffer.
        ASSERT_EQ(device_->drawIndexedPrimitive(PrimitiveType::TriangleList, baseVertex, 0, 4, 0, 2), Result::Ok);
    }

    // The area read is one pixel, so within the result it lies at 0, 0 in a row of width 1.
    uint32_t pixel(uint32_t x, uint32_t y) { return pixelAt(device_->readPixels({x, y, x + 1, y + 1}), 1, 0, 0); }

    static std::vector<PlainVertex> plainQuad(float left, float top, float right, float bottom, uint32_t colour)
    {
        // Corners go top left, bottom left, top right, bottom right. The indices 0, 2, 1 and 2, 3,
        // 1 then give two triangles that are both clockwise on screen, which the default culling
        // keeps.
        return {{left, top, 0, colour}, {left, bottom, 0, colour}, {right, top, 0, colour}, {right, bottom, 0, colour}};
    }
};

// Each buffer keeps its layout and its index buffer between draws; going
// back to one must draw with what it was given, not with the last buffer's.
TEST_F(VertexStorageTest, BuffersOfOtherLayoutsAndIndicesDrawInTurn)
{
    auto left = vertexBuffer(plainQuad(0, 0, 16, 16, Red), plainFvf);
    std::vector<Vertex> texturedRight = {
        {32, 0, 0, Green, 0, 0}, {32, 16, 0, Green, 0, 1}, {48, 0, 0, Green, 1, 0}, {48, 16, 0, Green, 1, 1}};
    auto right = vertexBuffer(texturedRight, vertexFvf);
    auto quadIndices = indexBuffer({0, 2, 1, 2, 3, 1});
    auto upperHalf = indexBuffer({0, 2, 1, 0, 2, 1}); // one triangle twice

    // The second round is the one that goes back to buffers already drawn with, after the other
    // layout and indices were in use.
    for (int round = 0; round < 2; ++round)
    {
        drawIndexed(left, plainFvf, sizeof(PlainVertex), quadIndices);
        drawIndexed(right, vertexFvf, sizeof(Vertex), upperHalf);
    }
    EXPECT_EQ(pixel(14, 14), Red);
    EXPECT_EQ(pixel(33, 1), Green);
    // In the right quad this pixel is 14 across and 14 down of 16, beyond the diagonal of the
    // upper triangle. It turns green only if that quad was drawn with the left one's indices.
    EXPECT_EQ(pixel(46, 14), Black) << "the right quad drew one triangle";
}

// A new index buffer may get the name of one that is gone; the vertex
// array must still take it.
TEST_F(VertexStorageTest, AReplacedIndexBufferIsBoundAgain)
{
    auto vertices = vertexBuffer(plainQuad(0, 0, 16, 16, Red), plainFvf);
    auto indices = indexBuffer({0, 2, 1, 0, 2, 1});
    drawIndexed(vertices, plainFvf, sizeof(PlainVertex), indices);
    // The device and the test both let go of the old index buffer before the new one is made,
    // which gives its name a chance to be reused.
    device_->setIndices(nullptr);
    indices.reset();
    // The other half of the quad: pixel 14, 14 is covered only by these indices and pixel 1, 1
    // only by the old ones, so the two checks show which were used.
    indices = indexBuffer({2, 3, 1, 2, 3, 1});
    device_->clear(ClearFlag::Target, Black, 1.0f, 0);
    drawIndexed(vertices, plainFvf, sizeof(PlainVertex), indices);
    EXPECT_EQ(pixel(14, 14), Red);
    EXPECT_EQ(pixel(1, 1), Black);
}

// Blocks of a pool live in one buffer; growing it keeps every block's
// vertices, and a released block is handed out again.
TEST_F(VertexStorageTest, BlockPoolGrowsWithoutLosingVertices)
{
    auto pool = device_->vertexBlockPool(plainFvf, sizeof(PlainVertex), 4);
    // Asking again with the same layout, stride and block size must return the same pool, while
    // another layout gets its own.
    EXPECT_EQ(device_->vertexBlockPool(plainFvf, sizeof(PlainVertex), 4), pool);
    EXPECT_NE(device_->vertexBlockPool(vertexFvf, sizeof(Vertex), 4), pool);

    std::vector<uint32_t> blocks;
    for (uint32_t i = 0; i < 600; ++i)
    {
        const uint32_t block = pool->acquire();
        ASSERT_NE(block, VertexBlockPool::NoBlock);
        void* data = nullptr;
        ASSERT_EQ(pool->lock(block, &data), Result::Ok);
        // Gives every block its own colour so that a lost or moved block can be named. The last
        // number, 599, is 0x257 and reaches into the green channel.
        const auto colour = Black | i;
        const auto quadVertices = plainQuad(0, 0, 16, 16, colour);
        std::memcpy(data, quadVertices.data(), sizeof(PlainVertex) * 4);
        ASSERT_EQ(pool->unlock(), Result::Ok);
        blocks.push_back(block);
    }
    void* data = nullptr;
    ASSERT_EQ(pool->buffer()->lock(0, 0, &data, Lock::ReadOnly), Result::Ok);
    const auto* vertices = static_cast<const PlainVertex*>(data);
    for (uint32_t i = 0; i < blocks.size(); ++i)
        ASSERT_EQ(vertices[pool->firstVertex(blocks[i]) + 3].diffuse, Black | i) << i;
    pool->buffer()->unlock();

    // The last block, drawn from the grown buffer.
    auto indices = indexBuffer({0, 2, 1, 2, 3, 1});
    // The buffer is asked for again after all the growing, and the block's first vertex goes in as
    // the base so that indices 0 to 3 mean this block.
    drawIndexed(pool->buffer(), plainFvf, sizeof(PlainVertex), indices, int32_t(pool->firstVertex(blocks.back())));
    EXPECT_EQ(pixel(8, 8), Black | 599u);

    pool->release(blocks[7]);
    EXPECT_EQ(pool->acquire(), blocks[7]);
}

// A quad batch refills the front of one buffer for each run it draws: a run
// drawn before the refill keeps its own vertices.
TEST_F(VertexStorageTest, DrawsBeforeAPartialDiscardKeepTheirVertices)
{
    const uint32_t quadBytes = 4 * sizeof(PlainVertex);
    // Room for four quads, 256 bytes, while each lock below covers only the first 64, so every
    // discard is a partial one.
    auto buffer =
        device_->createVertexBuffer(4 * quadBytes, Usage::WriteOnly | Usage::Dynamic, plainFvf, Pool::Default);
    auto indices = indexBuffer({0, 2, 1, 2, 3, 1});
    const std::vector<std::vector<PlainVertex>> runs = {plainQuad(0, 0, 16, 16, Red), plainQuad(24, 0, 40, 16, Green)};
    for (const auto& run : runs)
    {
        void* data = nullptr;
        // Both runs write the same bytes at offset 0. The first draw may not have been carried out
        // yet when the second refill comes, so the refill must not reach the vertices it uses.
        ASSERT_EQ(buffer->lock(0, quadBytes, &data, Lock::Discard), Result::Ok);
        std::memcpy(data, run.data(), quadBytes);
        ASSERT_EQ(buffer->unlock(), Result::Ok);
        drawIndexed(buffer, plainFvf, sizeof(PlainVertex), indices);
    }
    // Read only after both runs, since reading in between could finish the first draw and hide a
    // refill that overwrote it.
    EXPECT_EQ(pixel(8, 8), Red);
    EXPECT_EQ(pixel(32, 8), Green);
}

// An unlock uploads the bytes locked and no others: bytes put back on the
// device beside a discarding lock while it was held stay there.
TEST_F(VertexStorageTest, APartialDiscardUploadsOnlyTheLockedBytes)
{
    auto buffer = device_->createVertexBuffer(16, Usage::WriteOnly | Usage::Dynamic, plainFvf, Pool::Default);
    void* data = nullptr;
    ASSERT_EQ(buffer->lock(0, 0, &data, Lock::None), Result::Ok);
    std::memset(data, 0x11, 16);
    ASSERT_EQ(buffer->unlock(), Result::Ok);

    // Locks bytes 8 to 15 only. Despite the discard flag, the bytes outside this range are
    // expected to survive.
    ASSERT_EQ(buffer->lock(8, 8, &data, Lock::Discard), Result::Ok);
    std::memset(data, 0x22, 8);
    const std::vector<uint8_t> restored(4, 0x33);
    // Writes bytes 0 to 3 while the lock is held. An unlock that uploaded the whole buffer from
    // what it held at the time of the lock would put 0x11 back over them.
    buffer->restore(0, restored);
    ASSERT_EQ(buffer->unlock(), Result::Ok);

    // Three ranges result: 0x33 in bytes 0 to 3 from the restore, 0x11 in 4 to 7 from the first
    // fill, and 0x22 in 8 to 15 from the discarding lock.
    std::vector<uint8_t> expected(16, 0x11);
    std::fill_n(expected.begin(), 4, 0x33);
    std::fill_n(expected.begin() + 8, 8, 0x22);
    std::vector<uint8_t> onDevice(16);
    // The copy target is used for reading so that the vertex and index bindings used for drawing
    // are left alone.
    glBindBuffer(GL_COPY_READ_BUFFER, buffer->glName());
    glGetBufferSubData(GL_COPY_READ_BUFFER, 0, 16, onDevice.data());
    glBindBuffer(GL_COPY_READ_BUFFER, 0);
    EXPECT_EQ(onDevice, expected);
    const auto contents = buffer->contents();
    EXPECT_EQ(std::vector<uint8_t>(contents.begin(), contents.end()), expected) << "the copy drawn from";
}
}
}
