#include "game/testing/program_run.h"

#include "engine/internals/logger/testing/scoped_environment.h"
#include "platform/system/paths.h"
#include "platform/system/single_instance_lock.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>

namespace
{
using Platform::SingleInstanceLock;

std::unique_ptr<SingleInstanceLock> takeProgramLock()
{
    SingleInstanceLock::Status status{};
    return SingleInstanceLock::acquireEvery(Platform::userLockFiles("orbelline"), status);
}

// Runs side by side in processes of their own (fuzzer jobs, benchmarks) each
// hold the program's lock and a profile of their own, so none is refused.
TEST(ScopedUserFoldersTest, RunsSideBySideHoldLocksAndProfilesOfTheirOwn)
{
    const ScopedEnvironment data("XDG_DATA_HOME", std::nullopt);
    const ScopedEnvironment runtime("XDG_RUNTIME_DIR", std::nullopt);

    const ScopedUserFolders first("user_folders_test");
    const auto firstLock = takeProgramLock();
    const std::filesystem::path firstProfile = Platform::userDataHome();
    const ScopedUserFolders second("user_folders_test");
    const auto secondLock = takeProgramLock();

    EXPECT_TRUE(firstLock);
    EXPECT_TRUE(secondLock);
    EXPECT_NE(firstProfile, Platform::userDataHome());
}
}
