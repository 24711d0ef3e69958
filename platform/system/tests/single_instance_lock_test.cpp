#include "platform/system/single_instance_lock.h"

#include "logger/testing/temporary_folder.h"
#include "logger/testing/unprivileged_user.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>

namespace
{
namespace fs = std::filesystem;
using Platform::SingleInstanceLock;
using Status = SingleInstanceLock::Status;

std::string contentsOf(const fs::path& file)
{
    std::ifstream in(file);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class SingleInstanceLockTest : public testing::Test
{
protected:
    TemporaryFolder folder_;
};

TEST_F(SingleInstanceLockTest, OnlyOneHolderAtATimeAndReleasedWithTheHolder)
{
    const fs::path file = folder_ / "orbelline.lock";
    Status status;
    {
        auto first = SingleInstanceLock::acquire(file, status);
        ASSERT_TRUE(first);
        EXPECT_EQ(status, Status::Acquired);
        auto second = SingleInstanceLock::acquire(file, status);
        EXPECT_FALSE(second);
        EXPECT_EQ(status, Status::HeldElsewhere);
    }
    auto again = SingleInstanceLock::acquire(file, status);
    EXPECT_TRUE(again);
    EXPECT_EQ(status, Status::Acquired);
    const auto missingFolder = SingleInstanceLock::acquire(folder_ / "nowhere" / "lock", status);
    EXPECT_FALSE(missingFolder);
    EXPECT_EQ(status, Status::Unavailable);
}

TEST_F(SingleInstanceLockTest, PlantedLinkIsNeverFollowed)
{
    const fs::path victim = folder_ / "victim";
    const fs::path absent = folder_ / "absent";
    std::ofstream(victim) << "precious";
    fs::create_symlink(victim, folder_ / "to_victim.lock");
    fs::create_symlink(absent, folder_ / "to_absent.lock");
    for (const char* link : {"to_victim.lock", "to_absent.lock"})
    {
        Status status;
        EXPECT_FALSE(SingleInstanceLock::acquire(folder_ / link, status)) << link;
        EXPECT_EQ(status, Status::Unavailable) << link;
    }
    EXPECT_EQ(contentsOf(victim), "precious");
    EXPECT_FALSE(fs::exists(absent));
    // Nothing holds the victim: the links did not lock it.
    Status status;
    EXPECT_TRUE(SingleInstanceLock::acquire(victim, status));
}

TEST_F(SingleInstanceLockTest, SomethingOtherThanAFileOfThisUserIsNotUsed)
{
    Status status;
    fs::create_directory(folder_ / "folder.lock");
    EXPECT_FALSE(SingleInstanceLock::acquire(folder_ / "folder.lock", status));
    EXPECT_EQ(status, Status::Unavailable);
    ASSERT_EQ(::mkfifo((folder_ / "fifo.lock").c_str(), 0666), 0);
    EXPECT_FALSE(SingleInstanceLock::acquire(folder_ / "fifo.lock", status));
    EXPECT_EQ(status, Status::Unavailable);

    if (::geteuid() != 0)
        GTEST_SKIP() << "making a file of another user needs root";
    // Root's file, open to all: its owner could hold or replace it, so the
    // unprivileged user does not lock it.
    fs::permissions(folder_.path(), fs::perms(0755));
    const fs::path foreign = folder_ / "foreign.lock";
    std::ofstream(foreign).flush();
    fs::permissions(foreign, fs::perms(0666));
    UnprivilegedUser::run([&] {
        Status childStatus;
        EXPECT_FALSE(SingleInstanceLock::acquire(foreign, childStatus));
        EXPECT_EQ(childStatus, Status::Unavailable);
    });
}

TEST_F(SingleInstanceLockTest, FirstUsableFileWinsAndAHeldOneEndsTheSearch)
{
    fs::create_symlink(folder_ / "elsewhere", folder_ / "planted.lock");
    const fs::path planted = folder_ / "planted.lock";
    const fs::path fallback = folder_ / "fallback.lock";
    const fs::path untouched = folder_ / "untouched.lock";

    Status status;
    auto first = SingleInstanceLock::acquireFirst({planted, fallback}, status);
    EXPECT_TRUE(first);
    EXPECT_EQ(status, Status::Acquired);
    EXPECT_TRUE(fs::exists(fallback));

    // A second copy meets the held fallback and stops there.
    EXPECT_FALSE(SingleInstanceLock::acquireFirst({planted, fallback, untouched}, status));
    EXPECT_EQ(status, Status::HeldElsewhere);
    EXPECT_FALSE(fs::exists(untouched));

    EXPECT_FALSE(SingleInstanceLock::acquireFirst({planted, folder_ / "nowhere" / "lock"}, status));
    EXPECT_EQ(status, Status::Unavailable);
    EXPECT_FALSE(SingleInstanceLock::acquireFirst({}, status));
    EXPECT_EQ(status, Status::Unavailable);
}
}
