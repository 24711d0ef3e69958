#include "platform/system/paths.h"

#include "engine/internals/logger/testing/scoped_environment.h"
#include "engine/internals/logger/testing/temporary_folder.h"
#include "engine/internals/logger/testing/unprivileged_user.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace
{
namespace fs = std::filesystem;
}

TEST(Paths, DataHomeFollowsXdgOnlyWhenAbsolute)
{
    ScopedEnvironment home("HOME", "/home/tester");
    {
        ScopedEnvironment xdg("XDG_DATA_HOME", "/srv/data");
        EXPECT_EQ(Platform::userDataHome(), "/srv/data");
    }
    for (const char* ignored : {"", "relative/path"})
    {
        ScopedEnvironment xdg("XDG_DATA_HOME", ignored);
        EXPECT_EQ(Platform::userDataHome(), "/home/tester/.local/share") << ignored;
    }
    ScopedEnvironment unset("XDG_DATA_HOME", std::nullopt);
    EXPECT_EQ(Platform::userDataHome(), "/home/tester/.local/share");
}

// XDG_RUNTIME_DIR and TMPDIR point into a folder of the test's own; the
// folders' modes and owners decide which of them may hold a lock file.
class UserLockFiles : public testing::Test
{
protected:
    void SetUp() override { fs::permissions(root_.path(), fs::perms(0755)); }

    fs::path folder(const std::string& name, unsigned mode)
    {
        fs::path path = root_ / name;
        fs::create_directory(path);
        fs::permissions(path, fs::perms(mode));
        return path;
    }

    static fs::path temporaryLock(const fs::path& temporary)
    {
        return temporary / ("orbelline-" + std::to_string(::geteuid()) + ".lock");
    }

    TemporaryFolder root_;
};

TEST_F(UserLockFiles, RuntimeFolderServesOnlyWhenItIsThisUsersAndNobodyElseCanWrite)
{
    const fs::path temporary = folder("tmp", 01777);
    ScopedEnvironment tmpdir("TMPDIR", temporary.c_str());
    std::ofstream(root_ / "file") << "not a folder";
    fs::create_directory_symlink(folder("private_target", 0700), root_ / "link");
    struct Case
    {
        std::string runtime;
        bool used;
    };
    const Case cases[] = {
        {folder("private", 0700).string(), true},
        {folder("readable", 0755).string(), true},
        {(root_ / "link").string(), true},
        {folder("group_writable", 0770).string(), false},
        {folder("shared_sticky", 01777).string(), false},
        {(root_ / "file").string(), false},
        {(root_ / "missing").string(), false},
        {"relative/runtime", false},
        {"", false},
    };
    for (const Case& c : cases)
    {
        ScopedEnvironment runtime("XDG_RUNTIME_DIR", c.runtime.c_str());
        std::vector<fs::path> expected;
        if (c.used)
            expected.push_back(fs::path(c.runtime) / "orbelline.lock");
        expected.push_back(temporaryLock(temporary));
        EXPECT_EQ(Platform::userLockFiles("orbelline"), expected) << c.runtime;
        EXPECT_EQ(Platform::userRuntimeFolder(), c.used ? fs::path(c.runtime) : fs::path()) << c.runtime;
    }
}

TEST_F(UserLockFiles, TemporaryFolderServesOnlyWhenOthersCannotRemoveTheFile)
{
    ScopedEnvironment runtime("XDG_RUNTIME_DIR", std::nullopt);
    struct Case
    {
        fs::path temporary;
        bool used;
    };
    const Case cases[] = {
        {folder("sticky", 01777), true},
        {folder("private", 0700), true},
        {folder("open", 0777), false},
        {root_ / "missing", false},
    };
    for (const Case& c : cases)
    {
        ScopedEnvironment tmpdir("TMPDIR", c.temporary.c_str());
        const auto expected = c.used ? std::vector<fs::path>{temporaryLock(c.temporary)} : std::vector<fs::path>{};
        EXPECT_EQ(Platform::userLockFiles("orbelline"), expected) << c.temporary;
    }
}

TEST_F(UserLockFiles, FoldersOfAnotherUserAreNotUsed)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "making a folder of another user needs root";
    // Root's folders, seen by the unprivileged user: the runtime folder is
    // foreign, and so is a temporary folder that is neither sticky nor its own.
    const fs::path foreignRuntime = folder("foreign_runtime", 0755);
    const fs::path foreignTemporary = folder("foreign_tmp", 0755);
    const fs::path sharedTemporary = folder("shared_tmp", 01777);
    UnprivilegedUser::run([&] {
        ScopedEnvironment runtime("XDG_RUNTIME_DIR", foreignRuntime.c_str());
        {
            ScopedEnvironment tmpdir("TMPDIR", foreignTemporary.c_str());
            EXPECT_TRUE(Platform::userLockFiles("orbelline").empty());
        }
        ScopedEnvironment tmpdir("TMPDIR", sharedTemporary.c_str());
        EXPECT_EQ(Platform::userLockFiles("orbelline"),
                  std::vector<fs::path>{sharedTemporary / "orbelline-65534.lock"});
    });
}

TEST(Paths, ExecutableFolderHoldsThisTest)
{
    EXPECT_TRUE(std::filesystem::is_directory(Platform::executableFolder()));
}
