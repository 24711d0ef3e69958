// The game's window on an X server without a window manager, as a kiosk or a
// plain Xvfb has it: nobody answers the full-screen request, so covering the
// screen is the window's own doing.
#include "engine/internals/engine_win32/tests/marked_picture_stage.h"
#include "engine/internals/engine_win32/tests/x11_world.h"
#include "engine/internals/engine_win32/tests/x_test_client.h"

#include <chrono>
#include <functional>

namespace
{
constexpr int screenWidth = X11World::screenWidth;
constexpr int screenHeight = X11World::screenHeight;

const auto* const world = ::testing::AddGlobalTestEnvironment(new X11World(PrivateXServer::WindowManager::None));

using Geometry = XTestClient::Geometry;

class RenderWndBareX11Test : public ::testing::Test
{
protected:
    void TearDown() override
    {
        window_.clearRenderStages();
        renderSystem_.requestWindowedMode();
        renderSystem_.update(0.0f);
    }

    bool frameUntil(const std::function<bool()>& done)
    {
        const auto frame = [&] {
            window_.processMessages();
            renderSystem_.update(0.0f);
        };
        return x_.frameUntil(frame, done, std::chrono::seconds(5));
    }

    Geometry geometry() { return x_.geometry(xWindow_); }

    RenderSystemDX& renderSystem_ = RenderTestWorld::renderSystem();
    RenderWndDX& window_ = RenderTestWorld::window();
    XTestClient x_{window_.getPlatformWindow().sdlWindow()};
    const XTestClient::WindowId xWindow_ = x_.game();
};

// Full screen covers the screen from its corner, the 1280 x 960 picture
// between bars of 32 rows, its marked corner where the screen's picture
// starts; windowed mode puts the window back where it was.
TEST_F(RenderWndBareX11Test, FullScreenCoversTheScreenFromItsCorner)
{
    window_.addRenderStage(std::make_shared<RenderStageSetWindowRenderTarget>());
    window_.addRenderStage(std::make_shared<MarkedPictureStage>());
    ASSERT_TRUE(frameUntil([&] { return geometry().width == 1024; })) << geometry();
    const Geometry windowed = geometry();

    renderSystem_.requestFullscreenMode(&window_, screenWidth, screenHeight);
    const Geometry fullScreen{0, 0, screenWidth, screenHeight};
    EXPECT_TRUE(frameUntil([&] { return geometry() == fullScreen; })) << geometry();
    EXPECT_TRUE(window_.getPlatformWindow().isFullscreen());
    ASSERT_TRUE(frameUntil([&] { return x_.screenPixel(640, 512) == MarkedPictureStage::picture; }));
    // The mark's 16 logical pixels are 20 on the screen.
    const struct
    {
        int x, y;
        uint32_t colour;
    } points[] = {{640, 10, 0},
                  {2, 31, 0},
                  {2, 33, MarkedPictureStage::mark},
                  {18, 50, MarkedPictureStage::mark},
                  {22, 54, MarkedPictureStage::picture},
                  {1277, 33, MarkedPictureStage::picture},
                  {1277, 990, MarkedPictureStage::picture},
                  {1277, 993, 0},
                  {640, 1020, 0}};
    for (const auto& point : points)
        EXPECT_EQ(x_.screenPixel(point.x, point.y), point.colour) << point.x << "," << point.y;

    renderSystem_.requestWindowedMode();
    EXPECT_TRUE(frameUntil([&] { return geometry() == windowed; })) << geometry() << " instead of " << windowed;
    EXPECT_FALSE(window_.getPlatformWindow().isFullscreen());
    ASSERT_TRUE(frameUntil([&] { return x_.screenPixel(windowed.x + 2, windowed.y + 2) == MarkedPictureStage::mark; }));
    EXPECT_EQ(x_.screenPixel(windowed.x + 512, windowed.y + 384), MarkedPictureStage::picture);
}
}
