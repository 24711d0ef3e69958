// A plain render-target texture draws with a depth buffer of its own, which
// the render system's clear resets alone (flags 2) or with the colour (3).
#include "engine/internals/engine/render_system.h"
#include "engine/internals/engine/tests/render_test_world.h"
#include "engine/internals/engine/texture.h"
#include "engine/internals/engine/texture_core.h"
#include "engine/internals/engine/texture_man.h"
#include "engine/internals/engine_dx/texture_frame_plain_dx.h"
#include "platform/gpu/device.h"
#include "platform/gpu/tests/gpu_test_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace Gpu = Platform::Gpu;

namespace
{
constexpr std::uint32_t TargetRed = Gpu::Testing::Red;
constexpr std::uint32_t TargetGreen = Gpu::Testing::Green;

// Each test starts with a freshly reset device and a new plain texture. The draws run at a fixed
// depth of 0.5, so the colour read back at the centre shows which depth the last clear left
// behind.
class RenderTargetDepthTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The device is reset with the parameters it already has, before the texture is made. A
        // null frame_ ends SetUp with a fatal failure, and GoogleTest then skips the test body but
        // still runs TearDown.
        Gpu::Device& device = RenderTestWorld::device();
        device.reset(device.presentParameters());
        target_ = TextureMan::instance()->createPlainTexture("depth_target", TF_X8R8G8B8);
        frame_ = dynamic_cast<TextureFramePlainDX*>(target_->getCore()->getFrame(0));
        ASSERT_NE(frame_, nullptr);
    }

    // A test may end with target_ still bound, so the window's targets are bound again before the
    // next test uses the shared device.
    void TearDown() override { RenderTestWorld::renderSystem().setWindowRenderTargets(); }

    // Green over the whole target at depth 0.5, kept where it is nearer than the depth held.
    void drawGreenAtHalfDepth()
    {
        Gpu::Device& device = RenderTestWorld::device();
        device.setRenderState(Gpu::RenderState::AlphaBlendEnable, 0);
        device.setRenderState(Gpu::RenderState::CullMode, static_cast<std::uint32_t>(Gpu::Cull::None));
        device.setRenderState(Gpu::RenderState::ZEnable, 1);
        // With Less, 0.5 passes against a stored 1.0 and fails against 0.25.
        device.setRenderState(Gpu::RenderState::ZFunc, static_cast<std::uint32_t>(Gpu::Compare::Less));
        // Depth writes are off, so a draw leaves the stored depth as the last clear wrote it and
        // the next draw depends on that clear alone.
        device.setRenderState(Gpu::RenderState::ZWriteEnable, 0);
        // The pixel takes the vertex colour alone, whatever texture is bound to the stage.
        device.setTextureStageState(0, Gpu::TextureStageState::ColorOp,
                                    static_cast<std::uint32_t>(Gpu::TextureOp::SelectArg1));
        device.setTextureStageState(0, Gpu::TextureStageState::ColorArg1, Gpu::TextureArg::Diffuse);
        device.setTransform(Gpu::TransformState::World, Gpu::Matrix::identity());
        device.setTransform(Gpu::TransformState::View, Gpu::Matrix::identity());
        device.setTransform(Gpu::TransformState::Projection, Gpu::Testing::pixelProjection(1024, 768));
        // The two triangles share the diagonal from (0, 768) to (1024, 0), which runs through the
        // sampled point (512, 384). Both have the same colour and depth, so it does not matter
        // which of them covers it.
        const std::vector<Gpu::Testing::Vertex> quad = {
            {0, 0, 0.5f, TargetGreen, 0, 0},    {1024, 0, 0.5f, TargetGreen, 1, 0},
            {0, 768, 0.5f, TargetGreen, 0, 1},  {0, 768, 0.5f, TargetGreen, 0, 1},
            {1024, 0, 0.5f, TargetGreen, 1, 0}, {1024, 768, 0.5f, TargetGreen, 1, 1}};
        const auto size = std::uint32_t(quad.size() * sizeof(Gpu::Testing::Vertex));
        auto buffer =
            device.createVertexBuffer(size, Gpu::Usage::WriteOnly, Gpu::Testing::vertexFvf, Gpu::Pool::Managed);
        void* data = nullptr;
        buffer->lock(0, 0, &data, 0);
        std::memcpy(data, quad.data(), size);
        buffer->unlock();
        device.setFvf(Gpu::Testing::vertexFvf);
        device.setStreamSource(buffer, 0, sizeof(Gpu::Testing::Vertex));
        device.drawPrimitive(Gpu::PrimitiveType::TriangleList, 0, 2);
    }

    std::uint32_t centre()
    {
        // The rectangle's right and bottom are exclusive: 512 to 513 by 384 to 385 is one pixel.
        const std::vector<std::uint8_t> pixels = RenderTestWorld::device().readPixels({512, 384, 513, 385});
        // The target's X8 byte carries no alpha, so it is forced to 0xFF and only the colour
        // decides the comparison.
        return Gpu::Testing::pixelAt(pixels, 1, 0, 0) | 0xFF000000u;
    }

    boost::intrusive_ptr<Texture> target_;
    // Borrowed from target_'s core, so it is used only while target_ holds the texture.
    TextureFramePlainDX* frame_ = nullptr;
};

TEST_F(RenderTargetDepthTest, APlainTextureCarriesADepthBufferOfItsOwnSize)
{
    ASSERT_NE(frame_->getRenderSurface(), nullptr);
    ASSERT_NE(frame_->getDepthStencil(), nullptr);
    EXPECT_EQ(frame_->getDepthStencil()->width(), 1024u);
    EXPECT_EQ(frame_->getDepthStencil()->height(), 768u);
    EXPECT_NE(frame_->getDepthStencil(), RenderTestWorld::device().getDepthStencilSurface()) << "not the window's";
}

TEST_F(RenderTargetDepthTest, ClearingColourAndDepthOrDepthAloneReachesTheTargetsOwnBuffers)
{
    RenderSystem& renderSystem = RenderTestWorld::renderSystem();
    renderSystem.setRenderTarget(frame_);
    renderSystem.clear(3, TargetRed, 0.25f, std::nullopt);
    drawGreenAtHalfDepth();
    EXPECT_EQ(centre(), TargetRed) << "behind the depth that flags 3 wrote";

    // The colour passed here is green on purpose of the check below: if flags 2 touched the
    // colour, the centre would turn green before anything is drawn.
    renderSystem.clear(2, TargetGreen, 1.0f, std::nullopt);
    EXPECT_EQ(centre(), TargetRed) << "flags 2 leave the colour";
    drawGreenAtHalfDepth();
    EXPECT_EQ(centre(), TargetGreen) << "in front of the depth that flags 2 wrote";

    // The window's depth is not the target's: clearing it changes nothing here.
    renderSystem.clear(3, TargetRed, 0.25f, std::nullopt);
    // The target now holds depth 0.25 and the window gets 1.0. If both shared one buffer, the draw
    // after rebinding would pass at 0.5 and turn the centre green.
    renderSystem.setWindowRenderTargets();
    renderSystem.clear(2, 0, 1.0f, std::nullopt);
    renderSystem.setRenderTarget(frame_);
    drawGreenAtHalfDepth();
    EXPECT_EQ(centre(), TargetRed);
}
}
