#include "platform/gpu/gl_context.h"
#include "platform/window/window.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>

namespace Platform::Gpu
{
namespace
{
// Offscreen swaps never wait for a display: the context holds them to the
// refresh rate (60 Hz, as the offscreen display has none), whether the driver
// refuses the swap interval or takes it and does not keep to it.
TEST(GlContextTest, SwapsThatDoNotWaitAreHeldToTheRefreshRate)
{
    if (std::getenv("SDL_VIDEODRIVER") == nullptr)
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    Window::Options options;
    options.title = "pacing";
    options.width = 64;
    options.height = 64;
    options.hidden = true;
    std::string error;
    auto window = Window::create(options, &error);
    ASSERT_NE(window, nullptr) << error;
    auto context = GlContext::create(window->sdlWindow(), &error);
    ASSERT_NE(context, nullptr) << error;

    const bool pacingWas = FramePacer::enabledInProcess();
    FramePacer::setEnabledInProcess(true);
    context->setSwapInterval(1);
    constexpr int swaps = FramePacer::MeasuredFrames + 10;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < swaps; ++i)
        context->swap();
    const auto elapsed = std::chrono::steady_clock::now() - start;
    FramePacer::setEnabledInProcess(pacingWas);
    EXPECT_TRUE(context->pacer().isPacing());
    EXPECT_GE(elapsed, FramePacer::refreshPeriod(60) * 9);
}
}
}
