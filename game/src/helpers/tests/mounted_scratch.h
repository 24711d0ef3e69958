#pragma once

#include <physfs.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

// A temporary folder mounted at "/scratch" for files a test writes.
class MountedScratch
{
public:
    MountedScratch()
    {
        char pattern[] = "/tmp/orb_scene_XXXXXX";
        folder_ = mkdtemp(pattern);
        PHYSFS_mount(folder_.c_str(), "/scratch", 0);
    }
    ~MountedScratch()
    {
        PHYSFS_unmount(folder_.c_str());
        std::filesystem::remove_all(folder_);
    }
    MountedScratch(const MountedScratch&) = delete;
    MountedScratch& operator=(const MountedScratch&) = delete;

    // Writes a file below the folder; name is lower case, as PhysicsFS looks it up.
    void write(const std::string& name, const std::string& text) const
    {
        const std::filesystem::path file = std::filesystem::path(folder_) / name;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << text;
    }

private:
    std::string folder_;
};
