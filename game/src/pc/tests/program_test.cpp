#include "platform/system/single_instance_lock.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace
{
namespace fs = std::filesystem;

struct Outcome
{
    int status = -1;
    std::string errors;
};

// Runs a program headless with its own runtime folder and returns its exit
// status and standard error.
Outcome run(const fs::path& program, const fs::path& runtimeFolder)
{
    const fs::path errorsFile = runtimeFolder / "stderr.txt";
    const std::string command = "env SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null XDG_RUNTIME_DIR='" +
                                runtimeFolder.string() + "' '" + program.string() + "' 2>'" + errorsFile.string() +
                                "' >/dev/null";
    Outcome outcome;
    const int raw = std::system(command.c_str());
    outcome.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    std::ifstream errors(errorsFile);
    outcome.errors.assign(std::istreambuf_iterator<char>(errors), {});
    return outcome;
}

class ProgramTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        folder_ = fs::temp_directory_path() / ("orbelline_" + std::string(info->name()) + "_" +
                                               std::to_string(::getpid()));
        fs::remove_all(folder_);
        fs::create_directories(folder_ / "runtime");
    }
    void TearDown() override { fs::remove_all(folder_); }

    // A copy of the program in a folder without any game data.
    fs::path programWithoutData()
    {
        const fs::path copy = folder_ / "orbelline";
        fs::copy_file(ORBELLINE_PATH, copy);
        return copy;
    }

    fs::path folder_;
};

TEST_F(ProgramTest, MissingDataIsReportedWithAFailureStatus)
{
    const Outcome outcome = run(programWithoutData(), folder_ / "runtime");
    EXPECT_NE(outcome.status, 0);
    EXPECT_NE(outcome.errors.find("resources.pak"), std::string::npos) << outcome.errors;
    EXPECT_NE(outcome.errors.find("resources\""), std::string::npos) << outcome.errors;
}

TEST_F(ProgramTest, SecondInstanceIsRefusedWhileTheLockIsHeld)
{
    Platform::SingleInstanceLock::Status status;
    const auto lock = Platform::SingleInstanceLock::acquire(folder_ / "runtime" / "orbelline.lock", status);
    ASSERT_EQ(status, Platform::SingleInstanceLock::Status::Acquired);

    const Outcome outcome = run(ORBELLINE_PATH, folder_ / "runtime");
    EXPECT_NE(outcome.status, 0);
    EXPECT_NE(outcome.errors.find("Error: The game is already running."), std::string::npos) << outcome.errors;
}

TEST(SingleInstanceLockTest, OnlyOneHolderAtATimeAndReleasedWithTheHolder)
{
    const fs::path file = fs::temp_directory_path() / ("orbelline_lock_" + std::to_string(::getpid()));
    Platform::SingleInstanceLock::Status status;
    {
        auto first = Platform::SingleInstanceLock::acquire(file, status);
        ASSERT_TRUE(first);
        EXPECT_EQ(status, Platform::SingleInstanceLock::Status::Acquired);
        auto second = Platform::SingleInstanceLock::acquire(file, status);
        EXPECT_FALSE(second);
        EXPECT_EQ(status, Platform::SingleInstanceLock::Status::HeldElsewhere);
    }
    auto again = Platform::SingleInstanceLock::acquire(file, status);
    EXPECT_TRUE(again);
    EXPECT_EQ(status, Platform::SingleInstanceLock::Status::Acquired);
    const auto missingFolder = Platform::SingleInstanceLock::acquire(file / "nowhere" / "lock", status);
    EXPECT_FALSE(missingFolder);
    EXPECT_EQ(status, Platform::SingleInstanceLock::Status::Unavailable);
    fs::remove(file);
}
}
