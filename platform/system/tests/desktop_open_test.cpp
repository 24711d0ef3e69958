#include "platform/system/desktop_open.h"

#include "engine/internals/logger/testing/scoped_environment.h"
#include "engine/internals/logger/testing/temporary_folder.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace
{
namespace fs = std::filesystem;

// A stand-in opener first on PATH that writes its arguments, one a line after
// their count, into a file beside it.
class DesktopOpen : public testing::Test
{
protected:
    void SetUp() override
    {
        const fs::path script = folder_.path() / "xdg-open";
        std::ofstream(script) << "#!/bin/sh\n"
                                 "out='"
                              << record_.string()
                              << "'\n"
                                 "printf '%s\\n' \"$#\" \"$@\" > \"$out.part\"\n"
                                 "mv \"$out.part\" \"$out\"\n";
        fs::permissions(script, fs::perms::owner_all);
    }

    // What the opener was given; empty when it did not run within two seconds.
    std::string waitForRecord() const
    {
        for (int i = 0; i < 200 && !fs::exists(record_); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::ifstream in(record_);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    TemporaryFolder folder_;
    fs::path record_ = folder_.path() / "argv.txt";
    ScopedEnvironment path_{"PATH", folder_.path().string() + ":/usr/bin:/bin"};
};

// A process that is gone, not left as a zombie for its parent to reap.
bool reaped(int pid)
{
    for (int i = 0; i < 200; ++i)
    {
        if (kill(pid, 0) < 0 && errno == ESRCH)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}
}

TEST_F(DesktopOpen, ThePathReachesTheOpenerAsOneArgumentUntouchedByAnyShell)
{
    const std::string paths[] = {
        "/opt/My Game/survey.url",
        "/opt/it's \"quoted\"/survey.url",
        "/opt/x; touch pwned $(id) `id` | cat & >out/survey.url",
        "/opt/\xc3\xa9t\xc3\xa9 *?[a]\\n/survey.url",
    };
    for (const std::string& path : paths)
    {
        fs::remove(record_);
        const std::optional<int> pid = Platform::openWithDesktop(path);
        ASSERT_TRUE(pid.has_value()) << path;
        EXPECT_EQ(waitForRecord(), "1\n" + path + "\n");
        EXPECT_TRUE(reaped(*pid)) << "no zombie stays behind";
    }
    EXPECT_FALSE(fs::exists(folder_.path() / "pwned"));
    EXPECT_FALSE(fs::exists("pwned"));
}

TEST_F(DesktopOpen, NoOpenerOnThePathStartsNothing)
{
    ScopedEnvironment empty("PATH", (folder_.path() / "nowhere").string());
    EXPECT_EQ(Platform::openWithDesktop("/opt/survey.url"), std::nullopt);
}
