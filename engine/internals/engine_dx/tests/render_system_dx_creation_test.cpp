// Start-up that cannot show a window ends with an error that says why: logged,
// and thrown for the program's entry to show.
#include "engine/internals/engine/render_system.h"
#include "engine/internals/engine_dx/render_system_dx.h"
#include "engine/internals/engine_dx/render_wnd_dx.h"
#include "engine/internals/logger/testing/log_capture.h"
#include "platform/window/no_display_error.h"
#include "platform/window/video_system.h"
#include "engine/externals/rs/resource_system.h"

#include <SDL.h>
#include <gmock/gmock.h>
#include <physfs.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace
{
using ::testing::HasSubstr;

// Environment variables changed for one test and put back after it.
class EnvironmentChanges
{
public:
    // Undoing the changes in reverse order matters when a name was set twice: the value saved
    // first is then written last, so the name ends as it was before the test.
    ~EnvironmentChanges()
    {
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it)
            apply(it->first, it->second);
    }
    void set(const std::string& name, const std::optional<std::string>& value)
    {
        const char* old = std::getenv(name.c_str());
        // The old value is copied before the change, as setenv may invalidate the pointer that
        // getenv returned. An unset variable is saved as nullopt, which keeps it apart from an
        // empty one.
        saved_.emplace_back(name, old != nullptr ? std::optional<std::string>(old) : std::nullopt);
        apply(name, value);
    }

private:
    static void apply(const std::string& name, const std::optional<std::string>& value)
    {
        if (value)
            setenv(name.c_str(), value->c_str(), 1);
        else
            unsetenv(name.c_str());
    }

    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// Prepares what a start of the render system needs and checks after each test that the video
// subsystem is down again, even when the start failed halfway.
class RenderSystemDXCreationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        LogCapture::instance().clear();
        PHYSFS_init(nullptr); // the window looks for its icon
        Rs::ResourceSystem::initialize(1);
        // The device's fallback asks for the software rasteriser for the process.
        environment_.set("LIBGL_ALWAYS_SOFTWARE", std::nullopt);
    }

    void TearDown() override
    {
        // Checked before the other shutdowns, so what is seen is the state that the failed start
        // itself left behind.
        EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u) << "the video subsystem is left running";
        Rs::ResourceSystem::shutdown();
        PHYSFS_deinit();
    }

    void withoutDisplay()
    {
        // The variables are removed rather than emptied, since the expected message says that
        // DISPLAY is not set.
        environment_.set("DISPLAY", std::nullopt);
        environment_.set("WAYLAND_DISPLAY", std::nullopt);
    }

    // The text of what initialize threw as E; empty when it threw nothing else.
    template <class E>
    std::string failureOfInitialize()
    {
        try
        {
            RenderSystemDX::initialize(L"creation test");
        }
        catch (const E& error)
        {
            // Classes derived from E are caught here as well, so callers check the text too. It is
            // returned as a copy, because the exception ends with this block.
            return error.what();
        }
        catch (...)
        {
            ADD_FAILURE() << "another exception";
            return {};
        }
        // Reached only when the start succeeded. The test has failed by then, but the window and
        // the system are still taken down so that the next test can start its own.
        ADD_FAILURE() << "the render system was made";
        RenderSystem::instance()->closeAllWindows();
        RenderSystemDX::shutdown();
        return {};
    }

    // Destroyed after TearDown, so the changed environment lasts until the shutdowns are done.
    EnvironmentChanges environment_;
};

// SDL would fall back to drawing off screen, and the game would run unseen.
TEST_F(RenderSystemDXCreationTest, NoDisplayEndsStartUpSayingSo)
{
    withoutDisplay();
    environment_.set("SDL_VIDEODRIVER", std::nullopt);
    const std::string text = failureOfInitialize<Platform::NoDisplayError>();
    EXPECT_THAT(text, HasSubstr("no display"));
    EXPECT_THAT(text, HasSubstr("DISPLAY is not set"));
    const auto errors = LogCapture::instance().messagesAtLevel(3);
    // Exactly one entry at this level: the error must not be logged again on its way up to the
    // caller.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_THAT(errors[0], HasSubstr(text));
}

TEST_F(RenderSystemDXCreationTest, HeadlessDriversServeOnlyWhenAskedFor)
{
    withoutDisplay();
    struct Case
    {
        std::optional<std::string> driver;
        bool display;
    };
    // A headless driver counts when it is named anywhere in the comma-separated list and in either
    // case. With x11,offscreen the first cannot start without a display and the second serves; x11
    // alone fails.
    const Case cases[] = {
        {std::nullopt, false},   {"offscreen", true}, {"dummy", true},
        {"x11,offscreen", true}, {"OFFSCREEN", true}, {"x11", false},
    };
    for (const Case& c : cases)
    {
        // Lives for one round of the loop, so each case starts from the same environment.
        EnvironmentChanges driver;
        driver.set("SDL_VIDEODRIVER", c.driver);
        std::string error;
        // The result is not kept, and TearDown still expects the video subsystem to be down
        // afterwards.
        const bool started = Platform::VideoSystem::acquire(&error) != nullptr;
        EXPECT_EQ(started, c.display) << c.driver.value_or("(unset)");
        EXPECT_EQ(error.starts_with("no display"), !c.display) << error;
    }
}

TEST_F(RenderSystemDXCreationTest, WindowFailureCarriesTheReason)
{
    environment_.set("SDL_VIDEODRIVER", "offscreen");
    // The offscreen driver itself starts, but its window needs EGL, and no library can be loaded
    // from this path.
    environment_.set("SDL_VIDEO_EGL_DRIVER", "/nonexistent/libEGL.so.1");
    const std::string text = failureOfInitialize<std::runtime_error>();
    EXPECT_THAT(text, HasSubstr("Failed to register window class: "));
    EXPECT_THAT(text, HasSubstr("EGL"));
    EXPECT_TRUE(LogCapture::instance().contains(text));
}

// A driver without OpenGL 3.3 (here: Mesa told to offer no more than 3.0).
TEST_F(RenderSystemDXCreationTest, DeviceFailureCarriesTheDriversReason)
{
    environment_.set("SDL_VIDEODRIVER", "offscreen");
    environment_.set("MESA_GL_VERSION_OVERRIDE", "3.0");
    const std::string text = failureOfInitialize<RenderWndDX::DeviceCreationError>();
    // The fixed beginning names the failed step, and what the driver reported follows it.
    EXPECT_THAT(text, HasSubstr("Can't create device: no OpenGL 3.3 core context: "));
    EXPECT_THAT(text, HasSubstr("EGL"));
    const auto errors = LogCapture::instance().messagesAtLevel(3);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_THAT(errors[0], HasSubstr(text));
}
}
