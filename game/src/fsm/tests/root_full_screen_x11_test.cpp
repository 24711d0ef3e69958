// The running game full screen on an X server of its own with a window
// manager: what the player sees while another window has the focus.
#include "game/testing/game_harness.h"
#include "game/testing/harness_steps.h"

#include "engine/internals/engine_win32/render_wnd_win32.h"
#include "engine/internals/engine_win32/tests/private_x_server.h"
#include "engine/internals/engine_win32/tests/x_test_client.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>

namespace
{
constexpr int screenWidth = 1280;
constexpr int screenHeight = 1024;
const XTestClient::Geometry fullScreen{0, 0, screenWidth, screenHeight};

// How many points of a 16 by 12 grid over the game's window are not black.
int litPoints(XTestClient& x)
{
    const XTestClient::Geometry window = x.geometry(x.game());
    int lit = 0;
    for (int row = 0; row < 12; ++row)
        for (int column = 0; column < 16; ++column)
            if (x.screenPixel(window.x + window.width * (2 * column + 1) / 32,
                              window.y + window.height * (2 * row + 1) / 24) != 0)
                ++lit;
    return lit;
}

class RootFullScreenX11Test : public ::testing::Test
{
protected:
    // Runs frames of dt seconds until done, or 10 s of waiting for the server
    // and its window manager.
    bool stepUntil(const std::function<bool()>& done, float dt = 0.0f)
    {
        return x_.frameUntil([&] { game_.step(dt); }, done, std::chrono::seconds(10));
    }

    XTestClient::Geometry geometry() { return x_.geometry(x_.game()); }

    PrivateXServer server_{screenWidth, screenHeight};
    // The picture is read from the X server.
    GameHarness game_{{.rasterizeEveryFrame = true}};
    XTestClient x_{dynamic_cast<RenderWndWin32&>(game_.window()).getPlatformWindow().sdlWindow()};
};

// The game starts full screen. While another window has the focus it stays
// full screen and keeps showing its picture; when the focus comes back it is
// still full screen.
TEST_F(RootFullScreenX11Test, FullScreenGameStaysShownWhileTheFocusIsAway)
{
    ASSERT_TRUE(Harness::reachMainMenu(game_));
    ASSERT_TRUE(stepUntil([&] { return geometry() == fullScreen; })) << geometry();
    game_.step(Harness::frame, 2);
    const int menuLit = litPoints(x_);
    ASSERT_GT(menuLit, 0) << "the main menu shows nothing";

    const XTestClient::WindowId other = x_.createOtherWindow();
    x_.focus(other);
    ASSERT_TRUE(stepUntil([&] { return !game_.root().isActive(); }, Harness::frame));
    game_.step(Harness::frame, 5);
    EXPECT_EQ(geometry(), fullScreen);
    EXPECT_TRUE(x_.hasWindowState(x_.game(), "_NET_WM_STATE_FULLSCREEN"));
    EXPECT_GT(litPoints(x_), menuLit / 2) << "of " << menuLit << " lit points while active";

    x_.focus(x_.game());
    ASSERT_TRUE(stepUntil([&] { return game_.root().isActive(); }, Harness::frame));
    game_.step(Harness::frame, 2);
    EXPECT_EQ(geometry(), fullScreen);
    EXPECT_TRUE(x_.hasWindowState(x_.game(), "_NET_WM_STATE_FULLSCREEN"));
    EXPECT_GT(litPoints(x_), menuLit / 2) << "of " << menuLit << " lit points before";
    x_.destroyWindow(other);
}
}
