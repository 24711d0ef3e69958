#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>

// Runtime and temporary folders of the benchmark's own while it lives: a game
// already running holds the usual single-instance locks.
class PrivateRuntimeFolder
{
public:
    explicit PrivateRuntimeFolder(const std::string& name)
        : path_(std::filesystem::temp_directory_path() / ("orb_" + name + "_rt_" + std::to_string(::getpid())))
    {
        std::filesystem::create_directories(path_);
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all);
        setenv("XDG_RUNTIME_DIR", path_.c_str(), 1);
        setenv("TMPDIR", path_.c_str(), 1);
    }
    PrivateRuntimeFolder(const PrivateRuntimeFolder&) = delete;
    PrivateRuntimeFolder& operator=(const PrivateRuntimeFolder&) = delete;
    ~PrivateRuntimeFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }

private:
    std::filesystem::path path_;
};
