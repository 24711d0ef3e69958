#pragma once

#include <sys/types.h>

#include <cstddef>
#include <filesystem>
#include <string>

// A real file system of a given size that a test can fill, so that writes
// fail with "No space left on device" as on a full disk. A child process
// mounts a tmpfs in a mount namespace of its own (in a user namespace of its
// own too when not run as root) and holds it until the object goes; this
// process reaches it through the child's root, "/proc/<child>/root/...".
class SmallFileSystem
{
public:
    explicit SmallFileSystem(std::size_t bytes);
    ~SmallFileSystem();
    SmallFileSystem(const SmallFileSystem&) = delete;
    SmallFileSystem& operator=(const SmallFileSystem&) = delete;

    // Empty when it was made; otherwise why not.
    const std::string& failure() const { return failure_; }
    // The file system's top folder, as this process reaches it.
    const std::filesystem::path& path() const { return path_; }

    // Fills every byte left with the file "filler" at the top; true once a
    // write found no space.
    bool fill() const;
    // Removes the filler again.
    void makeRoom() const;

private:
    std::filesystem::path mountPoint_;
    std::filesystem::path path_;
    std::string failure_;
    pid_t child_ = -1;
    int release_ = -1;
};
