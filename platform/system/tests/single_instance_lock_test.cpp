#include "platform/system/single_instance_lock.h"

#include "engine/internals/logger/testing/scoped_environment.h"
#include "engine/internals/logger/testing/temporary_folder.h"
#include "engine/internals/logger/testing/unprivileged_user.h"
#include "platform/system/paths.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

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

TEST_F(SingleInstanceLockTest, EveryUsableFileIsLockedAndAHeldOneRefuses)
{
    fs::create_symlink(folder_ / "elsewhere", folder_ / "planted.lock");
    const fs::path planted = folder_ / "planted.lock";
    const fs::path runtime = folder_ / "runtime.lock";
    const fs::path temporary = folder_ / "temporary.lock";
    const fs::path untouched = folder_ / "untouched.lock";

    Status status;
    auto first = SingleInstanceLock::acquireEvery({runtime, planted, temporary}, status);
    EXPECT_TRUE(first);
    EXPECT_EQ(status, Status::Acquired);
    for (const fs::path& held : {runtime, temporary})
    {
        SingleInstanceLock::acquire(held, status);
        EXPECT_EQ(status, Status::HeldElsewhere) << held;
    }

    // A copy that cannot use the first file still meets the second; one
    // refused lets go of what it took before.
    EXPECT_FALSE(SingleInstanceLock::acquireEvery({untouched, planted, temporary}, status));
    EXPECT_EQ(status, Status::HeldElsewhere);
    EXPECT_TRUE(SingleInstanceLock::acquire(untouched, status));

    EXPECT_FALSE(SingleInstanceLock::acquireEvery({planted, folder_ / "nowhere" / "lock"}, status));
    EXPECT_EQ(status, Status::Unavailable);
    EXPECT_FALSE(SingleInstanceLock::acquireEvery({}, status));
    EXPECT_EQ(status, Status::Unavailable);
}

// Starts one copy per runtime folder (none: the variable unset), lets them
// all try at once and returns what each got, while each still holds what it
// took. Each copy is a process of its own, as the program's copies are.
std::vector<Status> raceCopies(const std::vector<std::optional<fs::path>>& runtimes)
{
    int go[2], results[2], release[2];
    if (::pipe(go) != 0 || ::pipe(results) != 0 || ::pipe(release) != 0)
    {
        ADD_FAILURE() << "no pipes";
        return {};
    }
    std::vector<pid_t> copies;
    for (const std::optional<fs::path>& runtime : runtimes)
    {
        const pid_t copy = ::fork();
        if (copy == 0)
        {
            ::close(go[1]);
            ::close(results[0]);
            ::close(release[1]);
            if (runtime)
                ::setenv("XDG_RUNTIME_DIR", runtime->c_str(), 1);
            else
                ::unsetenv("XDG_RUNTIME_DIR");
            char byte = 0;
            (void)::read(go[0], &byte, 1); // ends when the parent closes its end
            Status status;
            const auto lock = SingleInstanceLock::acquireEvery(Platform::userLockFiles("orbelline"), status);
            byte = static_cast<char>(status);
            (void)::write(results[1], &byte, 1);
            (void)::read(release[0], &byte, 1);
            std::_Exit(0);
        }
        copies.push_back(copy);
    }
    ::close(go[0]);
    ::close(go[1]);
    ::close(results[1]);
    ::close(release[0]);
    std::vector<Status> statuses;
    char byte = 0;
    while (statuses.size() < copies.size() && ::read(results[0], &byte, 1) == 1)
        statuses.push_back(static_cast<Status>(byte));
    ::close(release[1]);
    ::close(results[0]);
    for (const pid_t copy : copies)
        ::waitpid(copy, nullptr, 0);
    return statuses;
}

// Two copies started together, each seeing the runtime folder its own way
// (its session's folder came or went, or it was started from another
// environment): exactly one runs in every round.
TEST_F(SingleInstanceLockTest, ExactlyOneOfTwoCopiesRunsWhateverRuntimeFolderEachSees)
{
    fs::permissions(folder_.path(), fs::perms(0755));
    const auto makeFolder = [&](const char* name, unsigned mode) {
        fs::create_directory(folder_ / name);
        fs::permissions(folder_ / name, fs::perms(mode));
        return folder_ / name;
    };
    const fs::path usable = makeFolder("runtime", 0700);
    const fs::path temporary = makeFolder("tmp", 01777);
    std::ofstream(folder_ / "file") << "not a folder";
    struct Unusable
    {
        const char* name;
        std::optional<fs::path> runtime;
    };
    const Unusable unusable[] = {
        {"not writable", makeFolder("read_only", 0500)},
        {"writable by others", makeFolder("open", 0777)},
        {"not a folder", folder_ / "file"},
        {"another user's", fs::path("/")}, // root's; the copies never run as root
        {"missing", folder_ / "missing"},
        {"unset", std::nullopt},
    };
    UnprivilegedUser::handOver(folder_.path());
    const ScopedEnvironment temporaryFolder("TMPDIR", temporary.string());
    constexpr int rounds = 10;
    const std::vector<Status> oneRuns = {Status::Acquired, Status::HeldElsewhere};
    UnprivilegedUser::run([&] {
        for (const Unusable& u : unusable)
        {
            const struct
            {
                const char* name;
                std::vector<std::optional<fs::path>> runtimes;
            } pairs[] = {{"the first copy can use it", {usable, u.runtime}},
                         {"the second copy can use it", {u.runtime, usable}},
                         {"neither copy can use it", {u.runtime, u.runtime}}};
            for (const auto& pair : pairs)
                for (int round = 0; round < rounds; ++round)
                {
                    std::vector<Status> statuses = raceCopies(pair.runtimes);
                    std::sort(statuses.begin(), statuses.end());
                    if (statuses != oneRuns)
                    {
                        ADD_FAILURE() << u.name << ", " << pair.name << ", round " << round << ": "
                                      << std::count(statuses.begin(), statuses.end(), Status::Acquired)
                                      << " copies run";
                        break;
                    }
                }
        }
    });
}
}
