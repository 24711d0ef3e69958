#pragma once

#include <physfs.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include <unistd.h>

// A folder of this process mounted at the root of the virtual file system,
// where a fuzzer writes the files its input names; removed when the run ends.
namespace ScratchFolder
{
inline std::filesystem::path& path()
{
    static std::filesystem::path folder;
    return folder;
}

inline const std::filesystem::path& mount(const std::string& prefix)
{
    path() = std::filesystem::temp_directory_path() / (prefix + std::to_string(getpid()));
    std::filesystem::create_directories(path());
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(path(), ignored);
    });
    PHYSFS_init(nullptr);
    PHYSFS_mount(path().c_str(), nullptr, 1);
    return path();
}
} // namespace ScratchFolder
