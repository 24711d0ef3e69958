#include "platform/system/paths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace
{
class ScopedEnv
{
public:
    ScopedEnv(const char* name, const char* value) : name_(name)
    {
        if (const char* old = std::getenv(name))
            old_ = old;
        hadOld_ = std::getenv(name) != nullptr;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv()
    {
        if (hadOld_)
            setenv(name_, old_.c_str(), 1);
        else
            unsetenv(name_);
    }

private:
    const char* name_;
    std::string old_;
    bool hadOld_ = false;
};
}

TEST(Paths, DataHomeFollowsXdgOnlyWhenAbsolute)
{
    ScopedEnv home("HOME", "/home/tester");
    {
        ScopedEnv xdg("XDG_DATA_HOME", "/srv/data");
        EXPECT_EQ(Platform::userDataHome(), "/srv/data");
    }
    for (const char* ignored : {"", "relative/path"})
    {
        ScopedEnv xdg("XDG_DATA_HOME", ignored);
        EXPECT_EQ(Platform::userDataHome(), "/home/tester/.local/share") << ignored;
    }
    ScopedEnv unset("XDG_DATA_HOME", nullptr);
    EXPECT_EQ(Platform::userDataHome(), "/home/tester/.local/share");
}

TEST(Paths, RuntimeFolderFallsBackToTemporaryFolder)
{
    ScopedEnv runtime("XDG_RUNTIME_DIR", "not/absolute");
    EXPECT_EQ(Platform::userRuntimeFolder(), std::filesystem::temp_directory_path());
}

TEST(Paths, ExecutableFolderHoldsThisTest)
{
    EXPECT_TRUE(std::filesystem::is_directory(Platform::executableFolder()));
}
