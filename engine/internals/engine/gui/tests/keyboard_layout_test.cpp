/*
 * Checks probing and setting keyboard layouts while the tests choose what the platform layer has
 * installed. A layout counts as set only if the one that comes up bears the requested name;
 * otherwise the former one is restored, and a failure to do so shows as the failed check
 * "rollbackOk". The layer's state is global, so the fixture resets it before and after each test.
 */
#include "engine/internals/engine/gui/platform_specific.h"
#include "engine/internals/logger/testing/log_capture.h"
#include "platform/system/keyboard_layouts.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
namespace Layouts = Platform::KeyboardLayouts;
namespace PlatformSpecific = Gui::PlatformSpecific;

class KeyboardLayoutTest : public ::testing::Test
{
protected:
    KeyboardLayoutTest()
    {
        LogCapture::instance().clear();
        Layouts::reset();
    }
    ~KeyboardLayoutTest() override { Layouts::reset(); }
};

TEST_F(KeyboardLayoutTest, SettingAndTestingLayoutsRollBackWhatFails)
{
    const struct
    {
        const char* what;
        std::function<void()> install;
        const char* name;
        bool expected;
        const char* activeAfterSet;
    } cases[] = {
        {"installed",
         [] {
             Layouts::setInstalledLayouts({"00000409", "00000407"});
         },
         "00000407", true, "00000407"},
        {"not installed", [] {}, "00000419", false, "00000409"},
        {"replaced by another", [] { Layouts::installLayout("00000415", "00010415"); }, "00000415", false, "00000409"},
        {"the active one", [] {}, "00000409", true, "00000409"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Rows that install nothing rely on the reset state, in which 00000409 is active.
        Layouts::reset();
        c.install();
        EXPECT_EQ(PlatformSpecific::canSetKeyboardLayout(c.name), c.expected);
        // Probing must leave the active layout alone, even when the answer is yes.
        EXPECT_EQ(PlatformSpecific::getKeyboardLayout(), "00000409");
        EXPECT_EQ(PlatformSpecific::setKeyboardLayout(c.name), c.expected);
        EXPECT_EQ(PlatformSpecific::getKeyboardLayout(), c.activeAfterSet);
    }
    EXPECT_FALSE(LogCapture::instance().hasFailedCheck("rollbackOk"));
}

TEST_F(KeyboardLayoutTest, ARollbackThatFailsIsReported)
{
    // The active layout is no longer installed, and the new one comes up as another.
    Layouts::setInstalledLayouts({});
    Layouts::installLayout("0000040C", "0001040C");
    // 0001040C comes up instead of 0000040C, and 00000409 is not installed to go back to, so the
    // wrong layout stays active.
    EXPECT_FALSE(PlatformSpecific::setKeyboardLayout("0000040C"));
    EXPECT_TRUE(LogCapture::instance().hasFailedCheck("rollbackOk"));
    EXPECT_EQ(PlatformSpecific::getKeyboardLayout(), "0001040C");
}
} // namespace
