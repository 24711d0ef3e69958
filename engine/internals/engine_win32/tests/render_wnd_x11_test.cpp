// The game's window on a real X server with a window manager: what only a
// display shows (the manager's close request, focus, full screen, the cursor).
// Each test program has a server of its own (CTest runs each test in its own
// program), so tests running side by side share no pointer and no focus.
#include "engine/internals/engine/main_loop_state.h"
#include "engine/internals/engine/render_stage.h"
#include "engine/internals/engine_win32/tests/marked_picture_stage.h"
#include "engine/internals/engine_win32/tests/x11_world.h"
#include "engine/internals/engine_win32/tests/x_test_client.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>

namespace
{
constexpr int screenWidth = X11World::screenWidth;
constexpr int screenHeight = X11World::screenHeight;

const auto* const world = ::testing::AddGlobalTestEnvironment(new X11World(PrivateXServer::WindowManager::Running));

class Journal : public InputHandler
{
public:
    void onActiveChanged(RenderWnd&, bool active) override { lines.emplace_back(active ? "active" : "inactive"); }
    void onCloseRequest(RenderWnd& window) override
    {
        lines.emplace_back("close");
        window.closeAccepted_ = false;
    }

    size_t count(const std::string& line) const { return std::count(lines.begin(), lines.end(), line); }

    std::vector<std::string> lines;
};

using Geometry = XTestClient::Geometry;

class RenderWndX11Test : public ::testing::Test
{
protected:
    void SetUp() override
    {
        window_.clearRenderStages();
        window_.add(journal_);
        // The window manager may still be placing the window.
        ASSERT_TRUE(frameUntil([&] { return geometry().width == 1024; })) << geometry();
        focusGame();
    }

    void TearDown() override
    {
        window_.clearCursorClipRect();
        window_.clearRenderStages();
        renderSystem_.requestWindowedMode();
        renderSystem_.update(0.0f);
    }

    // Runs frames (messages, then the render system's frame) until done or 5 s.
    bool frameUntil(const std::function<bool()>& done, float dt = 0.0f)
    {
        const auto frame = [&] {
            window_.processMessages();
            renderSystem_.update(dt);
        };
        return x_.frameUntil(frame, done, std::chrono::seconds(5));
    }
    void frames(int count, float dt = 0.0f)
    {
        for (int i = 0; i < count; ++i)
            frameUntil([] { return true; }, dt);
    }

    void focusGame()
    {
        x_.focus(xWindow_);
        ASSERT_TRUE(frameUntil([&] { return window_.isActive(); }));
        frames(2, 1.0f); // past any pending deactivation
        journal_.lines.clear();
    }

    Geometry geometry() { return x_.geometry(xWindow_); }

    RenderSystemDX& renderSystem_ = RenderTestWorld::renderSystem();
    RenderWndDX& window_ = RenderTestWorld::window();
    Journal journal_;
    XTestClient x_{window_.getPlatformWindow().sdlWindow()};
    const XTestClient::WindowId xWindow_ = x_.game();
};

// The manager's close request (the title bar's close button) is one close
// request; the game vetoes it and keeps its window.
TEST_F(RenderWndX11Test, WindowManagerCloseIsOneCloseRequest)
{
    x_.sendDeleteWindow(xWindow_);

    ASSERT_TRUE(frameUntil([&] { return journal_.count("close") > 0; }));
    frames(5);
    EXPECT_EQ(journal_.count("close"), 1u);
    EXPECT_EQ(renderSystem_.getWindowCount(), 1u);
    EXPECT_FALSE(MainLoopState::instance().quit_);
}

// Losing the focus is reported half a second of frames later; a focus that
// comes back sooner is no change, and one that comes back later is reported
// at once.
TEST_F(RenderWndX11Test, FocusLossIsReportedLateAndItsReturnAtOnce)
{
    const XTestClient::WindowId other = x_.createOtherWindow();
    auto focusOther = [&] {
        x_.focus(other);
        return frameUntil([&] { return !window_.isActive(); });
    };

    ASSERT_TRUE(focusOther());
    frames(3, 0.1f);
    x_.focus(xWindow_);
    ASSERT_TRUE(frameUntil([&] { return window_.isActive(); }));
    frames(10, 0.1f);
    EXPECT_TRUE(journal_.lines.empty()) << journal_.lines.front();

    ASSERT_TRUE(focusOther());
    frames(4, 0.1f);
    EXPECT_EQ(journal_.count("inactive"), 0u) << "0.4 s after the loss";
    frames(2, 0.1f);
    EXPECT_EQ(journal_.lines, std::vector<std::string>{"inactive"});
    x_.focus(xWindow_);
    ASSERT_TRUE(frameUntil([&] { return window_.isActive(); }));
    EXPECT_EQ(journal_.lines, (std::vector<std::string>{"inactive", "active"}));
    x_.destroyWindow(other);
}

// Full screen covers the whole screen with the picture between black bars,
// its marked corner where the screen's picture starts; windowed mode puts the
// framed window back where it was.
TEST_F(RenderWndX11Test, FullScreenCoversTheScreenAndWindowedModeComesBack)
{
    window_.addRenderStage(std::make_shared<RenderStageSetWindowRenderTarget>());
    window_.addRenderStage(std::make_shared<MarkedPictureStage>());
    const Geometry windowed = geometry();
    EXPECT_EQ(windowed.width, 1024);
    EXPECT_EQ(windowed.height, 768);

    const DisplayMode desktop = renderSystem_.getDesktopDisplayMode();
    EXPECT_EQ(desktop.width, uint32_t(screenWidth));
    EXPECT_EQ(desktop.height, uint32_t(screenHeight));
    renderSystem_.requestFullscreenMode(&window_, desktop.width, desktop.height);
    const Geometry fullScreen{0, 0, screenWidth, screenHeight};
    ASSERT_TRUE(frameUntil([&] { return geometry() == fullScreen; })) << geometry();
    frames(2);
    // 1280 x 960 of picture: 32 rows of bar above and below.
    EXPECT_EQ(x_.screenPixel(640, 512), MarkedPictureStage::picture);
    EXPECT_EQ(x_.screenPixel(640, 40), MarkedPictureStage::picture);
    EXPECT_EQ(x_.screenPixel(640, 10), 0u);
    EXPECT_EQ(x_.screenPixel(640, 1010), 0u);
    // The mark's 16 logical pixels are 20 on the screen.
    EXPECT_EQ(x_.screenPixel(2, 33), MarkedPictureStage::mark);
    EXPECT_EQ(x_.screenPixel(18, 50), MarkedPictureStage::mark);
    EXPECT_EQ(x_.screenPixel(22, 54), MarkedPictureStage::picture);
    EXPECT_EQ(x_.screenPixel(1277, 990), MarkedPictureStage::picture);

    renderSystem_.requestWindowedMode();
    // This window manager puts the client where its frame is asked to go, so
    // the window may come back one border (1 pixel) up and left.
    auto backInPlace = [&] {
        const Geometry now = geometry();
        return now.width == windowed.width && now.height == windowed.height && std::abs(now.x - windowed.x) <= 1 &&
               std::abs(now.y - windowed.y) <= 1;
    };
    ASSERT_TRUE(frameUntil(backInPlace)) << geometry() << " instead of " << windowed;
    frames(2);
    EXPECT_EQ(window_.getWindowWidth(), 1024u);
    EXPECT_EQ(window_.getWindowHeight(), 768u);
    EXPECT_EQ(SDL_GetWindowFlags(window_.getPlatformWindow().sdlWindow()) & SDL_WINDOW_BORDERLESS, 0u);
    EXPECT_EQ(x_.screenPixel(windowed.x + 512, windowed.y + 384), MarkedPictureStage::picture);
}

// The marked picture with a small square in its bottom-right corner that
// changes colour every frame: only that square differs from frame to frame,
// so the window is given just that part while its size stays.
class TickingPictureStage : public MarkedPictureStage
{
public:
    void execute() override
    {
        MarkedPictureStage::execute();
        RenderSystem& renderSystem = *RenderSystem::instance();
        renderSystem.setViewport(window->getLogicalWidth() - 8, window->getLogicalHeight() - 8, 4, 4);
        renderSystem.clear(1, (++frame_ % 2 == 0) ? 0xFFFFFFFF : 0xFF000000 | mark, 1.0f, std::nullopt);
        renderSystem.setViewport(0, 0, window->getLogicalWidth(), window->getLogicalHeight());
    }

private:
    uint32_t frame_ = 0;
};

// Each mode switch shows the whole picture at the window's new size, though
// the frames before it gave the window only their changed parts.
TEST_F(RenderWndX11Test, EachModeSwitchShowsTheWholePictureAtTheNewSize)
{
    window_.addRenderStage(std::make_shared<RenderStageSetWindowRenderTarget>());
    window_.addRenderStage(std::make_shared<TickingPictureStage>());
    const Geometry windowed = geometry();
    frames(4);
    const DisplayMode desktop = renderSystem_.getDesktopDisplayMode();
    renderSystem_.requestFullscreenMode(&window_, desktop.width, desktop.height);
    ASSERT_TRUE(frameUntil([&] { return geometry() == Geometry{0, 0, screenWidth, screenHeight}; })) << geometry();
    frames(4);
    // 1280 x 960 of picture between bars of 32 rows; the mark is 20 pixels.
    EXPECT_EQ(x_.screenPixel(640, 10), 0u);
    EXPECT_EQ(x_.screenPixel(2, 34), MarkedPictureStage::mark);
    EXPECT_EQ(x_.screenPixel(640, 40), MarkedPictureStage::picture);
    EXPECT_EQ(x_.screenPixel(30, 60), MarkedPictureStage::picture);
    EXPECT_EQ(x_.screenPixel(640, 980), MarkedPictureStage::picture);

    renderSystem_.requestWindowedMode();
    ASSERT_TRUE(frameUntil([&] { return geometry().width == windowed.width && geometry().height == windowed.height; }))
        << geometry();
    frames(4);
    const Geometry back = geometry();
    EXPECT_EQ(x_.screenPixel(back.x + 2, back.y + 2), MarkedPictureStage::mark);
    EXPECT_EQ(x_.screenPixel(back.x + 512, back.y + 10), MarkedPictureStage::picture);
    EXPECT_EQ(x_.screenPixel(back.x + 30, back.y + 40), MarkedPictureStage::picture);
    EXPECT_EQ(x_.screenPixel(back.x + 512, back.y + 760), MarkedPictureStage::picture);
}

// A mode switch moves the window under a pointer that stays still: the
// window's mouse position follows it there without a move of the mouse, both
// into full screen and back.
TEST_F(RenderWndX11Test, MousePositionFollowsTheModeSwitchWithoutAMove)
{
    x_.movePointerTo(xWindow_, 700, 500);
    ASSERT_TRUE(frameUntil([&] { return window_.getMouseX() == 700 && window_.getMouseY() == 500; }))
        << window_.getMouseX() << ", " << window_.getMouseY();
    const Geometry windowed = geometry();
    const DisplayMode desktop = renderSystem_.getDesktopDisplayMode();
    const struct
    {
        const char* mode;
        std::function<void()> request;
        std::function<bool()> reached;
    } switches[] = {
        {"full screen", [&] { renderSystem_.requestFullscreenMode(&window_, desktop.width, desktop.height); },
         [&] {
             return geometry() == Geometry{0, 0, screenWidth, screenHeight};
         }},
        {"windowed", [&] { renderSystem_.requestWindowedMode(); },
         [&] { return geometry().width == windowed.width && geometry().height == windowed.height; }},
    };
    for (const auto& modeSwitch : switches)
    {
        modeSwitch.request();
        ASSERT_TRUE(frameUntil(modeSwitch.reached)) << modeSwitch.mode << ": " << geometry();
        const auto [x, y] = x_.pointer(xWindow_);
        const auto expected = window_.transformToLogicalSpace(static_cast<uint32_t>(x), static_cast<uint32_t>(y));
        EXPECT_TRUE(frameUntil([&] { return std::make_pair(window_.getMouseX(), window_.getMouseY()) == expected; }))
            << modeSwitch.mode << ": " << window_.getMouseX() << ", " << window_.getMouseY() << " instead of "
            << expected.first << ", " << expected.second;
    }
}

// A full-screen window whose focus goes to another window stays full screen
// and keeps showing its picture, and is still full screen when the focus
// comes back.
TEST_F(RenderWndX11Test, FullScreenStaysWhileTheFocusIsAway)
{
    window_.addRenderStage(std::make_shared<RenderStageSetWindowRenderTarget>());
    window_.addRenderStage(std::make_shared<RenderStageClear>(3, 0xFF3366CC, 1.0f));
    const DisplayMode desktop = renderSystem_.getDesktopDisplayMode();
    renderSystem_.requestFullscreenMode(&window_, desktop.width, desktop.height);
    const Geometry fullScreen{0, 0, screenWidth, screenHeight};
    ASSERT_TRUE(frameUntil([&] { return geometry() == fullScreen; })) << geometry();
    auto shownFullScreen = [&] {
        EXPECT_EQ(geometry(), fullScreen);
        EXPECT_TRUE(x_.hasWindowState(xWindow_, "_NET_WM_STATE_FULLSCREEN"));
        EXPECT_EQ(x_.screenPixel(640, 512), 0x3366CCu);
    };

    const XTestClient::WindowId other = x_.createOtherWindow();
    x_.focus(other);
    ASSERT_TRUE(frameUntil([&] { return !window_.isActive(); }));
    frames(10, 0.1f);
    ASSERT_EQ(journal_.lines, std::vector<std::string>{"inactive"});
    shownFullScreen();

    x_.focus(xWindow_);
    ASSERT_TRUE(frameUntil([&] { return window_.isActive(); }));
    frames(2);
    shownFullScreen();
    x_.destroyWindow(other);
}

// A full-screen window that the window manager took out of full screen while
// it was inactive covers the screen again when the focus comes back.
TEST_F(RenderWndX11Test, FocusReturnRestoresFullScreenTheManagerTookAway)
{
    const DisplayMode desktop = renderSystem_.getDesktopDisplayMode();
    renderSystem_.requestFullscreenMode(&window_, desktop.width, desktop.height);
    const Geometry fullScreen{0, 0, screenWidth, screenHeight};
    ASSERT_TRUE(frameUntil([&] { return geometry() == fullScreen; })) << geometry();

    const XTestClient::WindowId other = x_.createOtherWindow();
    x_.focus(other);
    ASSERT_TRUE(frameUntil([&] { return !window_.isActive(); }));
    x_.setFullScreenState(xWindow_, false);
    ASSERT_TRUE(frameUntil([&] { return geometry().width < screenWidth; })) << geometry();

    x_.focus(xWindow_);
    EXPECT_TRUE(frameUntil([&] { return geometry() == fullScreen; })) << geometry();
    EXPECT_TRUE(x_.hasWindowState(xWindow_, "_NET_WM_STATE_FULLSCREEN"));
    frames(2);
    EXPECT_EQ(window_.getWindowWidth(), uint32_t(screenWidth));
    EXPECT_EQ(window_.getWindowHeight(), uint32_t(screenHeight));
    x_.destroyWindow(other);
}

// The pointer cannot be moved out of the clip rectangle while clipping is on.
TEST_F(RenderWndX11Test, ClippedCursorStaysInItsRectangle)
{
    x_.movePointerTo(xWindow_, 200, 150);
    window_.setCursorClipRect(100, 100, 300, 200);
    frames(2);
    x_.movePointerBy(500, 500);
    EXPECT_EQ(x_.pointer(xWindow_), (std::pair<int, int>{299, 199}));
    x_.movePointerBy(-500, -500);
    EXPECT_EQ(x_.pointer(xWindow_), (std::pair<int, int>{100, 100}));

    window_.enableCursorClipping(false);
    x_.sync();
    x_.movePointerBy(300, 300);
    EXPECT_EQ(x_.pointer(xWindow_), (std::pair<int, int>{400, 400}));

    x_.movePointerTo(xWindow_, 200, 150);
    window_.enableCursorClipping(true);
    frames(2);
    x_.movePointerBy(500, 500);
    EXPECT_EQ(x_.pointer(xWindow_), (std::pair<int, int>{299, 199})) << "clipped again from the next frame";

    window_.clearCursorClipRect();
    x_.sync();
    x_.movePointerBy(100, 100);
    EXPECT_EQ(x_.pointer(xWindow_), (std::pair<int, int>{399, 299}));
}

// A clip renewed every frame reaches the display only when it changes, and
// still holds again once the focus has been away and come back.
TEST_F(RenderWndX11Test, ClipHoldsAgainAfterTheFocusComesBack)
{
    x_.movePointerTo(xWindow_, 200, 150);
    window_.setCursorClipRect(100, 100, 300, 200);
    frames(2);

    const XTestClient::WindowId other = x_.createOtherWindow();
    x_.focus(other);
    ASSERT_TRUE(frameUntil([&] { return !window_.isActive(); }));
    x_.focus(xWindow_);
    ASSERT_TRUE(frameUntil([&] { return window_.isActive(); }));
    frames(2);

    x_.movePointerTo(xWindow_, 200, 150);
    x_.movePointerBy(500, 500);
    EXPECT_EQ(x_.pointer(xWindow_), (std::pair<int, int>{299, 199}));
    x_.destroyWindow(other);
}

// Over the window the system cursor goes when the game draws its own, and
// while its display count is below zero.
TEST_F(RenderWndX11Test, CursorIsHiddenOverTheWindowWhenAsked)
{
    auto showSystemCursor = [&](bool visible) { window_.showSystemCursor(visible); };
    showSystemCursor(true);
    x_.movePointerTo(xWindow_, 300, 300);
    ASSERT_TRUE(frameUntil([&] { return x_.cursorVisible(); }));

    showSystemCursor(false);
    EXPECT_FALSE(x_.cursorVisible());
    showSystemCursor(true);
    EXPECT_TRUE(x_.cursorVisible());

    window_.showCursor(false);
    EXPECT_FALSE(x_.cursorVisible());
    window_.showCursor(true);
    EXPECT_TRUE(x_.cursorVisible());
    showSystemCursor(false);
}
}
