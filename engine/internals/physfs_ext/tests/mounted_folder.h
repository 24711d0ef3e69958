#pragma once

#include <physfs.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include <stdlib.h>

// A temporary folder mounted as the root of the virtual file system for one test.
class MountedFolder
{
public:
    MountedFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "vfs_test_XXXXXX").string();
        root_ = mkdtemp(pattern.data());
        EXPECT_NE(PHYSFS_init(nullptr), 0) << PHYSFS_getErrorByCode(PHYSFS_getLastErrorCode());
        EXPECT_NE(PHYSFS_mount(root_.c_str(), nullptr, 1), 0)
            << PHYSFS_getErrorByCode(PHYSFS_getLastErrorCode());
    }

    ~MountedFolder()
    {
        PHYSFS_deinit();
        std::filesystem::remove_all(root_);
    }

    MountedFolder(const MountedFolder&) = delete;
    MountedFolder& operator=(const MountedFolder&) = delete;

    void write(const std::string& relativePath, std::string_view bytes) const
    {
        const std::filesystem::path path = root_ / relativePath;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream out(path, std::ios::binary);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }

private:
    std::filesystem::path root_;
};
