/*
 * Runs part of a test in a forked child that gives up root, and brings the outcome back as an exit
 * status: 0 for passed, 1 for failed expectations, 2 when the change of user failed. The child's
 * failure records vanish with it, so the parent adds a failure of its own. As root, handOver has
 * to come before run for the child to own the files it works on.
 */
#include "engine/internals/logger/testing/unprivileged_user.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

namespace UnprivilegedUser
{
namespace
{
int failedPartsOfThisTest()
{
    const testing::TestResult* result = testing::UnitTest::GetInstance()->current_test_info()->result();
    int failed = 0;
    for (int i = 0; i < result->total_part_count(); ++i)
        failed += result->GetTestPartResult(i).failed() ? 1 : 0;
    return failed;
}

bool becomeUnprivileged()
{
    if (::geteuid() != 0)
        return true;
    // Groups go first, since a process that has given up user 0 may not change them. Setting the
    // saved ids too keeps the body from returning to root.
    return ::setgroups(0, nullptr) == 0 && ::setresgid(id, id, id) == 0 && ::setresuid(id, id, id) == 0;
}
}

void handOver(const std::filesystem::path& folder)
{
    if (::geteuid() != 0)
        return; // the child runs as the folder's owner
    // lchown changes a symbolic link itself, so a target outside the folder keeps its owner.
    if (::lchown(folder.c_str(), id, id) != 0)
        ADD_FAILURE() << "can't hand " << folder << " over: " << std::strerror(errno);
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        if (::lchown(entry.path().c_str(), id, id) != 0)
            ADD_FAILURE() << "can't hand " << entry.path() << " over: " << std::strerror(errno);
}

void run(const std::function<void()>& body)
{
    // Text still buffered at the fork would be printed by both processes.
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0) << "can't fork: " << std::strerror(errno);
    if (child == 0)
    {
        if (!becomeUnprivileged())
        {
            std::perror("can't drop privileges");
            std::_Exit(2);
        }
        // The fork copies failures already recorded, so only a rise counts: 2 before and 2 after
        // exits with 0.
        const int failedBefore = failedPartsOfThisTest();
        body();
        const bool failed = failedPartsOfThisTest() != failedBefore;
        std::fflush(stdout);
        std::fflush(stderr);
        std::_Exit(failed ? 1 : 0);
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR)
    {
    }
    if (WIFSIGNALED(status))
        ADD_FAILURE() << "the part run as user " << id << " died of signal " << WTERMSIG(status);
    else if (WEXITSTATUS(status) == 2)
        ADD_FAILURE() << "could not become user " << id;
    else if (WEXITSTATUS(status) != 0)
        ADD_FAILURE() << "the part run as user " << id << " failed (see above)";
}
}
