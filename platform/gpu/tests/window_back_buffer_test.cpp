#include "platform/gpu/tests/gpu_test_support.h"

#include <epoxy/gl.h>

#include <functional>

namespace Platform::Gpu::Testing
{
namespace
{
// Where allowed, the back buffer is the window's own framebuffer while the
// two have one size, and must draw there exactly what an offscreen target
// draws. The window has no depth-stencil buffer: a frame that needs one goes
// on offscreen.
class WindowBackBufferTest : public DeviceFixture
{
protected:
    void SetUp() override
    {
        DeviceFixture::SetUp();
        ASSERT_FALSE(device_->getBackBuffer()->isOnWindow()) << "scenes are drawn offscreen unless allowed";
        device_->setDrawsOnWindow(true);
        ASSERT_EQ(device_->beginScene(), Result::Ok);
    }

    void selectDiffuse()
    {
        device_->setTexture(0, nullptr);
        device_->setTextureStageState(0, TextureStageState::ColorOp, static_cast<uint32_t>(TextureOp::SelectArg1));
        device_->setTextureStageState(0, TextureStageState::ColorArg1, TextureArg::Diffuse);
        device_->setTextureStageState(0, TextureStageState::AlphaOp, static_cast<uint32_t>(TextureOp::SelectArg1));
        device_->setTextureStageState(0, TextureStageState::AlphaArg1, TextureArg::Diffuse);
    }

    std::shared_ptr<Texture> gradient()
    {
        auto texture = device_->createTexture(4, 4, 1, Usage::None, Format::A8R8G8B8, Pool::Managed);
        fillGradient(*texture, 70, 90);
        return texture;
    }

    // Edges on pixel centres (where the fill rule decides), both windings
    // under the default culling, a filtered picture, and unless left out
    // depth and stencil, all in a viewport away from the corners.
    std::vector<uint8_t> drawScene(const std::shared_ptr<Texture>& picture, bool depthAndStencil = true)
    {
        device_->setRenderState(RenderState::ZEnable, depthAndStencil ? 1 : 0);
        device_->clear(depthAndStencil ? ClearFlag::Target | ClearFlag::ZBuffer | ClearFlag::Stencil
                                       : ClearFlag::Target,
                       Black, 1.0f, 0);
        device_->setViewport({5, 3, 50, 40, 0.0f, 1.0f});
        device_->setTransform(TransformState::Projection, pixelProjection(50, 40));
        selectDiffuse();
        drawTriangles(quad(0, 0, 25, 20, Red, 0.5f));
        // Clockwise on screen, then the same corners counter-clockwise (culled).
        drawTriangles({{10, 10, 0.2f, Green, 0, 0},
                       {30, 10, 0.2f, Green, 0, 0},
                       {10, 30, 0.2f, Green, 0, 0},
                       {40, 5, 0.2f, Blue, 0, 0},
                       {40, 25, 0.2f, Blue, 0, 0},
                       {48, 5, 0.2f, Blue, 0, 0}});
        if (depthAndStencil)
        {
            // Behind the red quad where they overlap.
            drawTriangles(quad(15, 12, 45, 38, Blue, 0.7f));

            device_->setRenderState(RenderState::StencilEnable, 1);
            device_->setRenderState(RenderState::StencilFunc, static_cast<uint32_t>(Compare::Always));
            device_->setRenderState(RenderState::StencilPass, static_cast<uint32_t>(StencilOp::Replace));
            device_->setRenderState(RenderState::StencilRef, 1);
            device_->setRenderState(RenderState::ZEnable, 0);
            device_->setRenderState(RenderState::ColorWriteEnable, 0);
            drawTriangles(quad(2.5f, 30.5f, 20.5f, 38.5f, Red));
            device_->setRenderState(RenderState::ColorWriteEnable, 0xF);
            device_->setRenderState(RenderState::StencilFunc, static_cast<uint32_t>(Compare::Equal));
            device_->setRenderState(RenderState::StencilPass, static_cast<uint32_t>(StencilOp::Keep));
        }
        device_->setTexture(0, picture);
        device_->setTextureStageState(0, TextureStageState::ColorOp, static_cast<uint32_t>(TextureOp::Modulate));
        device_->setTextureStageState(0, TextureStageState::ColorArg1, TextureArg::Texture);
        device_->setSamplerState(0, SamplerState::MagFilter, static_cast<uint32_t>(TextureFilter::Linear));
        drawTriangles(quad(0.25f, 27.75f, 24.25f, 39.75f, 0xFFFFFFFF));
        device_->setRenderState(RenderState::StencilEnable, 0);
        device_->setRenderState(RenderState::ZEnable, 1);
        return device_->readPixels({0, 0, Width, Height});
    }

    std::vector<uint8_t> drawSceneOffscreen(const std::shared_ptr<Texture>& picture, bool depthAndStencil)
    {
        auto target = device_->createTexture(Width, Height, 1, Usage::RenderTarget, Format::X8R8G8B8, Pool::Default);
        auto depth = device_->createDepthStencilSurface(Width, Height, Format::D24S8);
        EXPECT_TRUE(target && depth);
        EXPECT_EQ(device_->setRenderTarget(0, target->getSurfaceLevel(0)), Result::Ok);
        EXPECT_EQ(device_->setDepthStencilSurface(depth), Result::Ok);
        return drawScene(picture, depthAndStencil);
    }

    static void expectSamePixels(const std::vector<uint8_t>& window, const std::vector<uint8_t>& offscreen)
    {
        ASSERT_EQ(window.size(), offscreen.size());
        for (uint32_t y = 0; y < Height; ++y)
            for (uint32_t x = 0; x < Width; ++x)
                ASSERT_EQ(pixelAt(window, Width, x, y), pixelAt(offscreen, Width, x, y)) << x << "," << y;
        // The scene is there at all: the red corner, the culled blue triangle missing.
        EXPECT_EQ(pixelAt(window, Width, 5, 3), Red);
        EXPECT_EQ(pixelAt(window, Width, 5 + 44, 3 + 6), Black);
    }
};

TEST_F(WindowBackBufferTest, WindowAndOffscreenTargetDrawTheSamePixels)
{
    ASSERT_TRUE(device_->getBackBuffer()->isOnWindow());
    const auto picture = gradient();
    const std::vector<uint8_t> window = drawScene(picture, false);
    EXPECT_TRUE(device_->getBackBuffer()->isOnWindow()) << "nothing needed a depth surface";
    expectSamePixels(window, drawSceneOffscreen(picture, false));
}

// The first draw or clear that needs depth or stencil takes the frame
// offscreen with what the window shows so far; present() brings it back.
TEST_F(WindowBackBufferTest, DepthOrStencilTakeTheFrameOffscreenWithWhatTheWindowHeld)
{
    device_->setRenderState(RenderState::ZEnable, 0);
    device_->clear(ClearFlag::Target, Green, 1.0f, 0);
    device_->setTransform(TransformState::Projection, pixelProjection(Width, Height));
    selectDiffuse();
    drawTriangles(quad(0, 0, Width / 2, Height / 2, Red));
    ASSERT_TRUE(device_->getBackBuffer()->isOnWindow());

    device_->setRenderState(RenderState::ZEnable, 1);
    device_->clear(ClearFlag::ZBuffer, Black, 0.5f, 0);
    EXPECT_FALSE(device_->getBackBuffer()->isOnWindow());
    // Only the half in front of the cleared depth shows.
    drawTriangles(quad(0, Height / 2, Width / 2, Height, Blue, 0.3f));
    drawTriangles(quad(Width / 2, Height / 2, Width, Height, Blue, 0.7f));

    auto pixels = device_->readPixels({0, 0, Width, Height});
    EXPECT_EQ(pixelAt(pixels, Width, 1, 1), Red);
    EXPECT_EQ(pixelAt(pixels, Width, Width - 1, 1), Green);
    EXPECT_EQ(pixelAt(pixels, Width, 1, Height - 1), Blue);
    EXPECT_EQ(pixelAt(pixels, Width, Width - 1, Height - 1), Green);

    EXPECT_EQ(device_->present(), Result::Ok);
    EXPECT_EQ(device_->beginScene(), Result::Ok);
    EXPECT_TRUE(device_->getBackBuffer()->isOnWindow());
}

// A whole scene with depth and stencil, drawn offscreen from its first clear,
// and one drawn offscreen throughout where the window is not allowed.
TEST_F(WindowBackBufferTest, BackBufferWithDepthAndStencilDrawsWhatATargetDraws)
{
    const auto picture = gradient();
    device_->setDrawsOnWindow(false);
    ASSERT_EQ(device_->present(), Result::Ok);
    ASSERT_EQ(device_->beginScene(), Result::Ok);
    ASSERT_FALSE(device_->getBackBuffer()->isOnWindow());
    const std::vector<uint8_t> offscreenBackBuffer = drawScene(picture, false);
    expectSamePixels(offscreenBackBuffer, drawSceneOffscreen(picture, false));

    device_->setDrawsOnWindow(true);
    ASSERT_EQ(device_->setRenderTarget(0, device_->getBackBuffer()), Result::Ok);
    ASSERT_EQ(device_->setDepthStencilSurface(device_->getDepthStencilSurface()), Result::Ok);
    ASSERT_EQ(device_->present(), Result::Ok);
    ASSERT_EQ(device_->beginScene(), Result::Ok);
    const std::vector<uint8_t> backBuffer = drawScene(picture);
    EXPECT_FALSE(device_->getBackBuffer()->isOnWindow());
    expectSamePixels(backBuffer, drawSceneOffscreen(picture, true));
}

// Where the window may not be drawn on, present() copies the offscreen back
// buffer to it pixel for pixel.
TEST_F(WindowBackBufferTest, PresentCopiesAnOffscreenFrameToTheWindowAsDrawn)
{
    device_->setDrawsOnWindow(false);
    ASSERT_EQ(device_->present(), Result::Ok);
    ASSERT_EQ(device_->beginScene(), Result::Ok);
    ASSERT_FALSE(device_->getBackBuffer()->isOnWindow());
    const std::vector<uint8_t> drawn = drawScene(gradient());
    ASSERT_EQ(device_->present(), Result::Ok);

    // The headless window has a single buffer, which the copy went to.
    std::vector<uint8_t> window(drawn.size());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadPixels(0, 0, Width, Height, GL_BGRA, GL_UNSIGNED_BYTE, window.data());
    for (uint32_t y = 0; y < Height; ++y)
        for (uint32_t x = 0; x < Width; ++x)
            ASSERT_EQ(pixelAt(window, Width, x, Height - 1 - y), pixelAt(drawn, Width, x, y)) << x << "," << y;
}

// A frame that only cleared all of an offscreen back buffer to one colour
// shows on the window by clearing it to that colour, which is what the copy
// shows, stretched or not; any other frame is copied.
TEST_F(WindowBackBufferTest, OneColourFrameShowsOnTheWindowAsTheCopyShowsIt)
{
    struct Case
    {
        const char* name;
        uint32_t width;
        uint32_t height;
        std::function<void(Device&)> frame;
        bool cleared;
    };
    const Viewport corner{2, 2, 10, 10, 0.0f, 1.0f};
    const Case cases[] = {
        {"a clear", Width, Height,
         [](Device& d) { d.clear(ClearFlag::Target | ClearFlag::ZBuffer, 0x00336699, 1.0f, 0); }, true},
        {"stretched", 40, 30, [](Device& d) { d.clear(ClearFlag::Target, Green, 1.0f, 0); }, true},
        {"a corner cleared again alike", Width, Height,
         [&](Device& d) {
             d.clear(ClearFlag::Target, Blue, 1.0f, 0);
             d.setViewport(corner);
             d.clear(ClearFlag::Target, Blue, 1.0f, 0);
         },
         true},
        {"a corner of another colour", Width, Height,
         [&](Device& d) {
             d.clear(ClearFlag::Target, Blue, 1.0f, 0);
             d.setViewport(corner);
             d.clear(ClearFlag::Target, Red, 1.0f, 0);
         },
         false},
        {"only a corner", Width, Height,
         [&](Device& d) {
             d.setViewport(corner);
             d.clear(ClearFlag::Target, Red, 1.0f, 0);
         },
         false},
        {"a draw", Width, Height,
         [this](Device& d) {
             d.clear(ClearFlag::Target, Blue, 1.0f, 0);
             selectDiffuse();
             d.setTransform(TransformState::Projection, pixelProjection(Width, Height));
             drawTriangles(quad(4, 4, 20, 20, Red));
         },
         false},
    };
    device_->setDrawsOnWindow(false);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> shown[2];
        uint64_t cleared = 0;
        // Without reuse nothing is recorded: the frame is copied.
        for (const bool reuse : {false, true})
        {
            device_->setFrameReuse(reuse);
            PresentParameters parameters = device_->presentParameters();
            parameters.backBufferWidth = c.width;
            parameters.backBufferHeight = c.height;
            ASSERT_EQ(device_->reset(parameters), Result::Ok);
            // First a frame that leaves the window in other colours.
            ASSERT_EQ(device_->beginScene(), Result::Ok);
            device_->clear(ClearFlag::Target, 0xFFFFFFFF, 1.0f, 0);
            selectDiffuse();
            device_->setTransform(TransformState::Projection, pixelProjection(c.width, c.height));
            drawTriangles(quad(0, 0, 8, 8, Black));
            ASSERT_EQ(device_->present(), Result::Ok);

            ASSERT_EQ(device_->beginScene(), Result::Ok);
            ASSERT_FALSE(device_->getBackBuffer()->isOnWindow());
            c.frame(*device_);
            const uint64_t before = device_->reuseCounts().clearedWindows;
            ASSERT_EQ(device_->present(), Result::Ok);
            cleared = device_->reuseCounts().clearedWindows - before;
            shown[reuse].resize(size_t{Width} * Height * 4);
            glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
            glReadPixels(0, 0, Width, Height, GL_BGRA, GL_UNSIGNED_BYTE, shown[reuse].data());
        }
        EXPECT_EQ(cleared, c.cleared ? 1u : 0u);
        for (uint32_t y = 0; y < Height; ++y)
            for (uint32_t x = 0; x < Width; ++x)
                ASSERT_EQ(pixelAt(shown[1], Width, x, y), pixelAt(shown[0], Width, x, y)) << x << "," << y;
    }
}

// Another size than the window's puts the back buffer offscreen (present
// stretches it); the window's size brings it back to the window.
TEST_F(WindowBackBufferTest, BackBufferLeavesTheWindowOnlyWhileTheSizesDiffer)
{
    PresentParameters parameters = device_->presentParameters();
    parameters.backBufferWidth = 80;
    parameters.backBufferHeight = 60;
    ASSERT_EQ(device_->reset(parameters), Result::Ok);
    EXPECT_FALSE(device_->getBackBuffer()->isOnWindow());
    device_->clear(ClearFlag::Target, Green, 1.0f, 0);
    EXPECT_EQ(pixelAt(device_->readPixels({79, 0, 80, 1}), 1, 0, 0), Green);
    EXPECT_EQ(device_->present(), Result::Ok);

    parameters.backBufferWidth = Width;
    parameters.backBufferHeight = Height;
    ASSERT_EQ(device_->reset(parameters), Result::Ok);
    EXPECT_TRUE(device_->getBackBuffer()->isOnWindow());
    device_->clear(ClearFlag::Target, Blue, 1.0f, 0);
    EXPECT_EQ(pixelAt(device_->readPixels({0, Height - 1, 1, Height}), 1, 0, 0), Blue);
    EXPECT_EQ(device_->present(), Result::Ok);
}

// Another depth surface takes the frame offscreen as the automatic one does;
// the automatic surface keeps its depth meanwhile, and the next scene is back
// on the window.
TEST_F(WindowBackBufferTest, AnotherDepthSurfaceKeepsWhatTheWindowHeld)
{
    device_->clear(ClearFlag::Target | ClearFlag::ZBuffer, Black, 1.0f, 0);
    device_->setTransform(TransformState::Projection, pixelProjection(Width, Height));
    selectDiffuse();
    drawTriangles(quad(0, 0, Width / 2, Height, Red, 0.3f));

    auto ownDepth = device_->createDepthStencilSurface(Width, Height, Format::D16);
    ASSERT_EQ(device_->setDepthStencilSurface(ownDepth), Result::Ok);
    device_->clear(ClearFlag::ZBuffer, Black, 0.5f, 0);
    // Passes the fresh depth test of its own surface only in front of 0.5.
    drawTriangles(quad(0, 0, Width, Height / 2, Green, 0.8f));
    drawTriangles(quad(0, Height / 2, Width, Height, Blue, 0.4f));
    EXPECT_FALSE(device_->getBackBuffer()->isOnWindow());

    // The automatic surface still holds the red quad's depth.
    ASSERT_EQ(device_->setDepthStencilSurface(device_->getDepthStencilSurface()), Result::Ok);
    drawTriangles(quad(0, 0, Width, Height / 4, Green, 0.2f));
    drawTriangles(quad(0, Height / 4, Width, Height / 2, Blue, 0.5f));

    auto pixels = device_->readPixels({0, 0, Width, Height});
    EXPECT_EQ(pixelAt(pixels, Width, 1, 1), Green);
    EXPECT_EQ(pixelAt(pixels, Width, Width - 1, 1), Green);
    EXPECT_EQ(pixelAt(pixels, Width, 1, Height / 4 + 1), Red) << "behind the red quad";
    EXPECT_EQ(pixelAt(pixels, Width, Width - 1, Height / 4 + 1), Blue);
    EXPECT_EQ(pixelAt(pixels, Width, 1, Height - 1), Blue);

    EXPECT_EQ(device_->present(), Result::Ok);
    EXPECT_EQ(device_->beginScene(), Result::Ok);
    EXPECT_TRUE(device_->getBackBuffer()->isOnWindow());
}
}
}
