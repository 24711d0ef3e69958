#pragma once

#include <physfs.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>
#include <unistd.h>

namespace RsTest
{
// A real folder mounted at the root of the virtual file system for one test.
class VirtualFolder
{
public:
    VirtualFolder()
    {
        if (!PHYSFS_isInit())
        {
            EXPECT_NE(PHYSFS_init(nullptr), 0);
        }
        static int serial = 0;
        folder_ = std::filesystem::temp_directory_path() /
                  ("rs_tests_" + std::to_string(::getpid()) + "_" + std::to_string(serial++));
        std::filesystem::create_directories(folder_);
        EXPECT_NE(PHYSFS_mount(folder_.c_str(), nullptr, 1), 0);
    }

    ~VirtualFolder()
    {
        for (const std::filesystem::path& archive : archives_)
            PHYSFS_unmount(archive.c_str());
        PHYSFS_unmount(folder_.c_str());
        std::filesystem::remove_all(folder_);
    }

    VirtualFolder(const VirtualFolder&) = delete;
    VirtualFolder& operator=(const VirtualFolder&) = delete;

    // path is a virtual path such as "/fonts/main.fnt".
    void write(const std::string& path, const std::string& content) const
    {
        const std::filesystem::path file = folder_ / path.substr(1);
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << content;
    }

    // Writes an archive into the folder and mounts it at the root as well.
    void mountArchive(const std::string& path, const std::string& bytes)
    {
        write(path, bytes);
        archives_.push_back(folder_ / path.substr(1));
        EXPECT_NE(PHYSFS_mount(archives_.back().c_str(), nullptr, 1), 0);
    }

private:
    std::filesystem::path folder_;
    std::vector<std::filesystem::path> archives_;
};
}
