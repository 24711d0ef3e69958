/*
 * Checks which folder is chosen for an edition's user data, that it gets created, and when the
 * choice fails. Each test points XDG_DATA_HOME, and where needed HOME, below a temporary folder
 * and then calls getUserDataFolder(), which reads the environment on each call. The failure test
 * covers both a path that cannot be created and a folder that exists without sufficient rights.
 */
#include "game/src/helpers/user_data_folder.h"
#include "engine/internals/logger/testing/scoped_environment.h"
#include "engine/internals/logger/testing/temporary_folder.h"
#include "engine/internals/logger/testing/unprivileged_user.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <set>
#include <string>

namespace
{
class UserDataFolder : public testing::Test
{
protected:
    TemporaryFolder folder_;
    // Refers into folder_, which therefore has to be declared first.
    const std::filesystem::path& root_ = folder_.path();
};

TEST_F(UserDataFolder, OriginalEditionLivesInTheTitleFolderUnderTheMakerFolder)
{
    const auto dataHome = root_ / "data";
    ScopedEnvironment xdg("XDG_DATA_HOME", dataHome.string());
    const auto folder = Helpers::getUserDataFolder(Edition::Original);
    EXPECT_EQ(folder, dataHome / "Drovik" / "Orbelline");
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    // A second call finds the folder that is already there.
    EXPECT_EQ(Helpers::getUserDataFolder(Edition::Original), folder);
}

TEST_F(UserDataFolder, EveryEditionHasAFolderOfItsOwn)
{
    ScopedEnvironment xdg("XDG_DATA_HOME", root_.string());
    std::set<std::filesystem::path> folders;
    for (Edition edition : {Edition::Original, Edition::Collectors, Edition::Survey, Edition::Screensaver})
    {
        const auto folder = Helpers::getUserDataFolder(edition);
        EXPECT_EQ(folder.parent_path(), root_ / "Drovik");
        // rfind() with position 0 can match only at the start, so this is a prefix test.
        EXPECT_EQ(folder.filename().string().rfind("Orbelline", 0), 0u);
        EXPECT_TRUE(std::filesystem::is_directory(folder));
        folders.insert(folder);
    }
    // The set drops duplicates, so 4 means that no two editions share a folder.
    EXPECT_EQ(folders.size(), 4u);
    // "Orbelline" has 9 letters, so index 9 is where the suffix starts.
    EXPECT_EQ(Helpers::getUserDataFolder(Edition::Collectors).filename().string().substr(9, 2), " (");
}

TEST_F(UserDataFolder, RelativeDataHomeFallsBackToTheHomeFolder)
{
    ScopedEnvironment xdg("XDG_DATA_HOME", "relative/data");
    ScopedEnvironment home("HOME", root_.string());
    EXPECT_EQ(Helpers::getUserDataFolder(Edition::Original), root_ / ".local" / "share" / "Drovik" / "Orbelline");
}

TEST_F(UserDataFolder, UnusableFolderIsAnError)
{
    std::ofstream(root_ / "file") << "not a folder";
    {
        ScopedEnvironment xdg("XDG_DATA_HOME", (root_ / "file").string());
        EXPECT_THROW(Helpers::getUserDataFolder(Edition::Original), Helpers::UserDataFolderError);
    }
    const auto locked = root_ / "locked";
    // The full path exists beforehand, so creation has nothing to do and the missing rights are
    // what fails.
    std::filesystem::create_directories(locked / "Drovik" / "Orbelline");
    UnprivilegedUser::handOver(root_);
    std::filesystem::permissions(locked / "Drovik" / "Orbelline", std::filesystem::perms::owner_read);
    // Root passes access checks regardless of the permission bits, so the call needs an ordinary
    // user.
    UnprivilegedUser::run([&] {
        ScopedEnvironment xdg("XDG_DATA_HOME", locked.string());
        EXPECT_THROW(Helpers::getUserDataFolder(Edition::Original), Helpers::UserDataFolderError);
    });
    std::filesystem::permissions(locked / "Drovik" / "Orbelline", std::filesystem::perms::owner_all);
}
}
