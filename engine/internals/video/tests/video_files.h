#pragma once

#include "engine/internals/logger/testing/temporary_folder.h"
#include "engine/internals/video/tests/theora_test_video.h"

#include <physfs.h>

#include <fstream>
#include <string>
#include <vector>

// Videos written for one test into a folder seen as "videos" in the virtual
// file system; PhysicsFS must be running.
class VideoFiles
{
public:
    VideoFiles() { PHYSFS_mount(folder_.path().c_str(), "videos", 0); }
    ~VideoFiles() { PHYSFS_unmount(folder_.path().c_str()); }
    VideoFiles(const VideoFiles&) = delete;
    VideoFiles& operator=(const VideoFiles&) = delete;

    // The file's name in the virtual file system.
    std::string add(const std::string& name, const std::vector<std::uint8_t>& bytes)
    {
        std::ofstream(folder_ / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return "videos/" + name;
    }

    std::string add(const std::string& name, const TheoraTestVideo::Clip& clip)
    {
        return add(name, TheoraTestVideo::encode(clip));
    }

private:
    TemporaryFolder folder_;
};
