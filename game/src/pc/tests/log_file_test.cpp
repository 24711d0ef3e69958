/*
 * Checks the log file's name and the order of places tried for it, on real folders below a
 * temporary root. The fixture points XDG_DATA_HOME into that root, so the fallback never touches
 * the real user's data. Each placement test then blocks none, one or both of the places and
 * compares the chosen path, the files made and the notices.
 */
#include "game/src/pc/log_file.h"
#include "engine/internals/logger/testing/scoped_environment.h"

#include "engine/internals/logger/testing/temporary_folder.h"
#include "engine/internals/logger/testing/unprivileged_user.h"

#include <gtest/gtest.h>

#include <ctime>
#include <fstream>
#include <sstream>

namespace
{
namespace fs = std::filesystem;

TEST(LogFileName, IsTheLocalStartTime)
{
    std::tm start{};
    // tm counts years from 1900 and months from 0, so 2 is March.
    start.tm_year = 2024 - 1900;
    start.tm_mon = 2;
    start.tm_mday = 5;
    start.tm_hour = 9;
    start.tm_min = 5;
    start.tm_sec = 7;
    // Lets mktime work out daylight saving time itself; a wrong fixed value could shift the hour
    // in the name.
    start.tm_isdst = -1;
    EXPECT_EQ(LogFile::nameFor(std::mktime(&start)), "game_2024-03-05_09-05-07.log");
}

class LogFilePlace : public testing::Test
{
protected:
    void SetUp() override
    {
        // Others than the owner must be able to pass through the root, as the test below also runs
        // as an unprivileged user.
        fs::permissions(root_.path(), fs::perms(0755));
        fs::create_directories(program_);
        fs::create_directories(dataHome_);
    }

    fs::path fallback() const { return dataHome_ / "Drovik" / "Orbelline" / "logs" / name_; }

    // The order of these members matters: the paths are built from root_, and xdg_ reads
    // dataHome_.
    TemporaryFolder root_;
    const fs::path program_ = root_ / "program";
    const fs::path dataHome_ = root_ / "data";
    const std::string name_ = "game_2024-03-05_09-05-07.log";
    ScopedEnvironment xdg_{"XDG_DATA_HOME", dataHome_.string()};
    std::ostringstream notices_;
};

TEST_F(LogFilePlace, BesideTheProgramWhenItsFolderCanBeWritten)
{
    EXPECT_EQ(LogFile::choose(program_, name_, notices_), program_ / "logs" / name_);
    EXPECT_TRUE(fs::is_regular_file(program_ / "logs" / name_));
    EXPECT_EQ(notices_.str(), "");
    // The fallback must not even be tried, as trying it would create folders there.
    EXPECT_FALSE(fs::exists(dataHome_ / "Drovik"));
}

TEST_F(LogFilePlace, InTheUserDataFolderWhenTheProgramFolderCannotBeWritten)
{
    // Root writes anywhere, so the program folder is made unusable by a
    // file in the way here and by its owner and mode for the unprivileged user.
    std::ofstream(program_ / "logs") << "in the way";
    EXPECT_EQ(LogFile::choose(program_, name_, notices_), fallback());
    EXPECT_TRUE(fs::is_regular_file(fallback()));
    EXPECT_NE(notices_.str().find("\"" + fallback().string() + "\""), std::string::npos) << notices_.str();

    const fs::path installed = root_ / "installed";
    fs::create_directories(installed);
    // Read and enter but no write, so "logs" cannot be created inside.
    fs::permissions(installed, fs::perms(0555));
    // Removes the file that the first half made, which would otherwise satisfy the check for a
    // regular file below.
    fs::remove_all(dataHome_ / "Drovik");
    // The unprivileged user has to create the fallback folders itself, so it needs the data
    // folder.
    UnprivilegedUser::handOver(dataHome_);
    UnprivilegedUser::run([&] {
        // A fresh stream, because notices_ already holds the path from the first half and the
        // search would find that one.
        std::ostringstream notices;
        EXPECT_EQ(LogFile::choose(installed, name_, notices), fallback());
        EXPECT_TRUE(fs::is_regular_file(fallback()));
        EXPECT_FALSE(fs::exists(installed / "logs"));
        EXPECT_NE(notices.str().find("\"" + fallback().string() + "\""), std::string::npos) << notices.str();
    });
}

TEST_F(LogFilePlace, NowhereWhenNeitherFolderCanBeWritten)
{
    std::ofstream(program_ / "logs") << "in the way";
    std::ofstream(root_ / "file") << "not a folder";
    // Overrides the fixture's value with a regular file, below which no folder can be created.
    ScopedEnvironment xdg("XDG_DATA_HOME", (root_ / "file").string());
    EXPECT_EQ(LogFile::choose(program_, name_, notices_), fs::path());
    // Searching backwards from position 0 can match only there, so this tests how the notice
    // begins.
    EXPECT_EQ(notices_.str().rfind("No log is written", 0), 0u) << notices_.str();
}
}
