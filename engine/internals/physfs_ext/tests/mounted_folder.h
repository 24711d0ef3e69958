#pragma once

#include "engine/internals/logger/testing/temporary_folder.h"

#include <physfs.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

// A temporary folder mounted as the root of the virtual file system for one test.
class MountedFolder
{
public:
    MountedFolder()
    {
        EXPECT_NE(PHYSFS_init(nullptr), 0) << PHYSFS_getErrorByCode(PHYSFS_getLastErrorCode());
        EXPECT_NE(PHYSFS_mount(root_.path().c_str(), nullptr, 1), 0)
            << PHYSFS_getErrorByCode(PHYSFS_getLastErrorCode());
    }

    ~MountedFolder() { PHYSFS_deinit(); }

    MountedFolder(const MountedFolder&) = delete;
    MountedFolder& operator=(const MountedFolder&) = delete;

    void write(const std::string& relativePath, std::string_view bytes) const
    {
        const std::filesystem::path path = root_.path() / relativePath;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream out(path, std::ios::binary);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }

    // Writes an archive into the folder and mounts it at the root as well.
    void mountArchive(const std::string& relativePath, std::string_view bytes) const
    {
        write(relativePath, bytes);
        EXPECT_NE(PHYSFS_mount((root_.path() / relativePath).c_str(), nullptr, 1), 0)
            << PHYSFS_getErrorByCode(PHYSFS_getLastErrorCode());
    }

private:
    TemporaryFolder root_;
};
