/*
 * Runs each test twice, once on the window's back buffer and once on a 64 by 48 texture target,
 * and checks by reading pixels back that stencil, alpha test and viewport limit drawing as asked.
 * SetUp resets the device, binds the target and sets the stages so that a quad's vertex colour
 * reaches the pixel unchanged. drawClipped lays down a mask and draws red through it, and several
 * tests go on from the states it leaves behind. Device state carries over from call to call, so
 * the order of clear, mask, state change and draw matters.
 */
#include "engine/internals/engine/tests/render_test_world.h"
#include "engine/internals/engine/texture_frame_plain.h"
#include "engine/internals/engine_dx/render_system_dx.h"
#include "platform/gpu/device.h"
#include "platform/gpu/tests/gpu_test_support.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace Gpu = Platform::Gpu;
using Gpu::Testing::Vertex;

namespace
{

// ARGB values, opaque because pixel() forces the alpha it returns to FF.
constexpr std::uint32_t Black = 0xFF000000;
constexpr std::uint32_t Red = 0xFFFF0000;
constexpr std::uint32_t Green = 0xFF00FF00;
constexpr std::uint32_t Blue = 0xFF0000FF;
// Side in pixels of the strips and quads. Samples are taken at Strip / 2 = 4, well away from the
// edges.
constexpr std::uint32_t Strip = 8;

// A mask strip's alpha and whether the alpha test keeps it in the stencil.
struct MaskStrip
{
    std::uint32_t alpha;
    bool kept;
};
// 128 and 127 sit on either side of the alpha test's threshold, so a threshold that moves by one
// step fails a test. 255 and 0 cover the ends of the range.
constexpr MaskStrip Strips[] = {{255, true}, {128, true}, {127, false}, {0, false}};

enum class Target
{
    BackBuffer,
    Texture,
};

// Draws an inset clip the way the location does, through the render
// system's stencil and alpha-test states, into the window's back buffer or
// into a render-target texture with its own stencil, and reads it back.
class MaskClipDrawingTest : public ::testing::TestWithParam<Target>
{
protected:
    void SetUp() override
    {
        Gpu::Device& device = RenderTestWorld::device();
        device.reset(device.presentParameters());
        if (GetParam() == Target::Texture)
        {
            frame_ = RenderTestWorld::renderSystem().createTextureFramePlain("mask_clip_target");
            // 64 by 48 leaves room for the 32 by 16 pixels that the size checks below ask for.
            frame_->updateCommon(TU_RenderTarget, 64, 48, TF_A8R8G8B8, nullptr, 0);
            RenderTestWorld::renderSystem().setRenderTarget(frame_.get());
        }
        else
        {
            device.setRenderTarget(0, device.getBackBuffer());
            device.setDepthStencilSurface(device.getDepthStencilSurface());
        }
        // Read after the target is bound, so that both variants work with the size they really
        // draw into.
        width_ = device.getViewport().width;
        height_ = device.getViewport().height;
        // Four strips side by side take 32 pixels. The height needs two bands: the mask at y 0 to
        // 7 and the untouched one below it, sampled at y = 12.
        ASSERT_GE(width_, Strip * 4);
        ASSERT_GE(height_, 2 * Strip);

        // Plain vertex colours, nothing else in the way.
        device.setRenderState(Gpu::RenderState::Lighting, 0);
        device.setRenderState(Gpu::RenderState::ZEnable, 0);
        device.setRenderState(Gpu::RenderState::CullMode, static_cast<std::uint32_t>(Gpu::Cull::None));
        // With blending off a quad's alpha reaches only the alpha test, so even a quad of alpha 0
        // writes its full colour when that test is off.
        device.setRenderState(Gpu::RenderState::AlphaBlendEnable, 0);
        device.setTextureStageState(0, Gpu::TextureStageState::ColorOp,
                                    static_cast<std::uint32_t>(Gpu::TextureOp::SelectArg1));
        device.setTextureStageState(0, Gpu::TextureStageState::ColorArg1, Gpu::TextureArg::Diffuse);
        // Alpha has to come from the vertex as well, since the alpha test compares what the stage
        // puts out.
        device.setTextureStageState(0, Gpu::TextureStageState::AlphaOp,
                                    static_cast<std::uint32_t>(Gpu::TextureOp::SelectArg1));
        device.setTextureStageState(0, Gpu::TextureStageState::AlphaArg1, Gpu::TextureArg::Diffuse);
        device.setTransform(Gpu::TransformState::World, Gpu::Matrix::identity());
        device.setTransform(Gpu::TransformState::View, Gpu::Matrix::identity());
    }

    void TearDown() override
    {
        Gpu::Device& device = RenderTestWorld::device();
        // The device is reset before the frame's reference is dropped, so the frame outlives the
        // drawing set up around it.
        device.reset(device.presentParameters());
        frame_.reset();
    }

    // A quad in pixels of a viewport of the given size.
    static void drawQuad(float left, float top, float right, float bottom, std::uint32_t argb,
                         std::uint32_t viewportWidth, std::uint32_t viewportHeight)
    {
        Gpu::Device& device = RenderTestWorld::device();
        // Set for each quad, because the coordinates count from the corner of the current viewport
        // and its size can change within a test.
        device.setTransform(Gpu::TransformState::Projection,
                            Gpu::Testing::pixelProjection(viewportWidth, viewportHeight));
        // Two separate triangles, so the corners on the shared diagonal appear twice.
        const std::vector<Vertex> quad = {{left, top, 0.5f, argb, 0, 0},    {right, top, 0.5f, argb, 1, 0},
                                          {left, bottom, 0.5f, argb, 0, 1}, {left, bottom, 0.5f, argb, 0, 1},
                                          {right, top, 0.5f, argb, 1, 0},   {right, bottom, 0.5f, argb, 1, 1}};
        const auto size = std::uint32_t(quad.size() * sizeof(Vertex));
        auto buffer =
            device.createVertexBuffer(size, Gpu::Usage::WriteOnly, Gpu::Testing::vertexFvf, Gpu::Pool::Managed);
        // A failed ASSERT leaves only this helper; the calling test runs on with the failure
        // recorded.
        ASSERT_TRUE(buffer);
        void* data = nullptr;
        buffer->lock(0, 0, &data, 0);
        std::memcpy(data, quad.data(), size);
        buffer->unlock();
        device.setFvf(Gpu::Testing::vertexFvf);
        device.setStreamSource(buffer, 0, sizeof(Vertex));
        ASSERT_EQ(device.drawPrimitive(Gpu::PrimitiveType::TriangleList, 0, 2), Gpu::Result::Ok);
    }

    void drawWhole(std::uint32_t argb) { drawQuad(0, 0, float(width_), float(height_), argb, width_, height_); }

    // The ARGB colour of a pixel, alpha forced to opaque (the back buffer's alpha is not compared).
    std::uint32_t pixel(std::uint32_t x, std::uint32_t y)
    {
        // The right and bottom edges are exclusive, so this reads a single pixel.
        const std::vector<std::uint8_t> pixels =
            RenderTestWorld::device().readPixels(Gpu::PixelRect{x, y, x + 1, y + 1});
        return Gpu::Testing::pixelAt(pixels, 1, 0, 0) | 0xFF000000;
    }

    // Clears colour and stencil, writes the mask strips along the top row
    // band, then draws red through the stencil.
    void drawClipped()
    {
        RenderSystemDX& renderSystem = RenderTestWorld::renderSystem();
        // Two calls, the first for the colour without a stencil value, the second for the stencil
        // alone, which becomes 0 everywhere.
        renderSystem.clear(1, Black, 1.0f, std::nullopt);
        renderSystem.clear(0, 0, 1.0f, 0u);
        renderSystem.setStencilWriteState();
        renderSystem.setAlphaTestState();
        // Only the alpha differs between strips, for example 128 << 24 = 0x80000000. Their colour
        // is black like the background, so any red seen later comes from the final draw.
        for (std::size_t i = 0; i < std::size(Strips); ++i)
            drawQuad(float(i * Strip), 0, float((i + 1) * Strip), float(Strip), Strips[i].alpha << 24, width_, height_);
        // From here on the stencil alone decides where red lands.
        renderSystem.setAlphaTestOffState();
        renderSystem.setStencilTestState();
        drawWhole(Red);
    }

    boost::intrusive_ptr<TextureFramePlain> frame_;
    std::uint32_t width_ = 0;
    std::uint32_t height_ = 0;
};

TEST_P(MaskClipDrawingTest, StencilKeepsOnlyThePixelsTheMaskPassedTheAlphaTestOn)
{
    drawClipped();
    // Strip 1 is sampled at x = 12 and has alpha 128, so it shows red; strip 2 at x = 20 has alpha
    // 127 and stays black.
    for (std::size_t i = 0; i < std::size(Strips); ++i)
        EXPECT_EQ(pixel(std::uint32_t(i * Strip + Strip / 2), Strip / 2), Strips[i].kept ? Red : Black)
            << "mask alpha " << Strips[i].alpha;
    EXPECT_EQ(pixel(Strip / 2, Strip + Strip / 2), Black) << "below the mask";
    EXPECT_EQ(pixel(width_ - 1, height_ - 1), Black) << "far corner";
}

TEST_P(MaskClipDrawingTest, ClearingTheStencilAloneKeepsTheColourAndForgetsTheMask)
{
    drawClipped();
    RenderSystemDX& renderSystem = RenderTestWorld::renderSystem();
    // The stencil test from drawClipped is still on. With the stencil back at 0 green passes
    // nowhere, so the old red and black both remain.
    renderSystem.clear(0, 0, 1.0f, 0u);
    drawWhole(Green);
    EXPECT_EQ(pixel(Strip / 2, Strip / 2), Red) << "colour survives a stencil-only clear";
    EXPECT_EQ(pixel(Strip / 2, Strip + Strip / 2), Black);
}

TEST_P(MaskClipDrawingTest, StencilOffDrawsEverywhere)
{
    drawClipped();
    RenderTestWorld::renderSystem().setStencilOffState();
    drawWhole(Blue);
    EXPECT_EQ(pixel(Strip / 2, Strip / 2), Blue);
    // x = 28 lies in the strip with alpha 0, which the mask had kept black until the stencil went
    // off.
    EXPECT_EQ(pixel(3 * Strip + Strip / 2, Strip / 2), Blue);
    EXPECT_EQ(pixel(width_ - 1, height_ - 1), Blue);
}

TEST_P(MaskClipDrawingTest, AlphaTestOffKeepsTransparentPixels)
{
    RenderSystemDX& renderSystem = RenderTestWorld::renderSystem();
    renderSystem.clear(1, Black, 1.0f, std::nullopt);
    renderSystem.setAlphaTestState();
    // Red with alpha 0. The same quad is drawn twice and only the alpha test changes in between;
    // pixel() fills in the alpha, so the second result equals Red.
    drawQuad(0, 0, float(Strip), float(Strip), 0x00FF0000, width_, height_);
    EXPECT_EQ(pixel(Strip / 2, Strip / 2), Black) << "alpha 0 dropped while the test is on";
    renderSystem.setAlphaTestOffState();
    drawQuad(0, 0, float(Strip), float(Strip), 0x00FF0000, width_, height_);
    EXPECT_EQ(pixel(Strip / 2, Strip / 2), Red);
}

TEST_P(MaskClipDrawingTest, ViewportLimitsDrawingAndTheWholeViewportComesBack)
{
    RenderSystemDX& renderSystem = RenderTestWorld::renderSystem();
    renderSystem.clear(1, Black, 1.0f, std::nullopt);
    renderSystem.setViewport(Strip, Strip, Strip, Strip);
    // The projection takes the viewport's size, so the quad fills pixels 8 to 15 both ways. The
    // samples at 4 and 17 lie just outside on either side.
    drawQuad(0, 0, float(Strip), float(Strip), Green, Strip, Strip);
    EXPECT_EQ(pixel(Strip + Strip / 2, Strip + Strip / 2), Green);
    EXPECT_EQ(pixel(Strip / 2, Strip / 2), Black);
    EXPECT_EQ(pixel(2 * Strip + 1, 2 * Strip + 1), Black);

    // Corner pixels prove that nothing of the small viewport is left.
    renderSystem.setViewport(0, 0, width_, height_);
    drawWhole(Blue);
    EXPECT_EQ(pixel(0, 0), Blue);
    EXPECT_EQ(pixel(width_ - 1, height_ - 1), Blue);
}

// The generator gives each variant a readable suffix, such as StencilOffDrawsEverywhere/Texture.
INSTANTIATE_TEST_SUITE_P(Targets, MaskClipDrawingTest, ::testing::Values(Target::BackBuffer, Target::Texture),
                         [](const ::testing::TestParamInfo<Target>& info) {
                             return std::string(info.param == Target::BackBuffer ? "BackBuffer" : "Texture");
                         });

} // namespace
