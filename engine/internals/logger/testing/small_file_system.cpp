/*
 * Mounts a small tmpfs in a forked child's mount namespace and reaches it through that child's
 * root in /proc. Two pipes join the processes: on one the child reports how the mount went, on the
 * other it waits until the destructor closes the write end. The mount lives no longer than the
 * child, so path() is of use only during the object's lifetime. After a failure, failure_ holds
 * the reason and path_ stays empty.
 */
#include "engine/internals/logger/testing/small_file_system.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

namespace
{
bool writeFile(const char* path, const std::string& text)
{
    const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    return ::close(fd) == 0 && written;
}

// Runs in the forked child, so it only makes system calls: the parent's
// other threads may hold locks the child would wait for.
int mountInOwnNamespace(const char* mountPoint, const char* options, const std::string& userMap,
                        const std::string& groupMap)
{
    if (::unshare(CLONE_NEWNS) != 0)
    {
        // Not root: a user namespace of its own may mount.
        if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
            return errno;
        // The order matters: without privileges, the kernel accepts a gid_map only after setgroups
        // has been denied.
        if (!writeFile("/proc/self/setgroups", "deny") || !writeFile("/proc/self/uid_map", userMap) ||
            !writeFile("/proc/self/gid_map", groupMap))
            return errno != 0 ? errno : EPERM;
    }
    // Nothing mounted here reaches the machine's namespace.
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount("tmpfs", mountPoint, "tmpfs", 0, options) != 0)
        return errno;
    return 0;
}
}

SmallFileSystem::SmallFileSystem(std::size_t bytes)
{
    char pattern[] = "/tmp/orb_small_fs_XXXXXX";
    if (!::mkdtemp(pattern))
    {
        failure_ = std::string("can't make a mount point: ") + std::strerror(errno);
        return;
    }
    mountPoint_ = pattern;
    const std::string options = "size=" + std::to_string(bytes) + ",mode=0777";
    // The fields are inside id, outside id and count: user 1000 gives "0 1000 1", which makes that
    // user root inside. The ids are read before the fork because in a new, unmapped user namespace
    // geteuid would not return the outer number.
    const std::string userMap = "0 " + std::to_string(::geteuid()) + " 1";
    const std::string groupMap = "0 " + std::to_string(::getegid()) + " 1";
    int ready[2];
    int release[2];
    if (::pipe2(ready, O_CLOEXEC) != 0 || ::pipe2(release, O_CLOEXEC) != 0)
    {
        failure_ = std::string("can't make pipes: ") + std::strerror(errno);
        return;
    }
    child_ = ::fork();
    if (child_ == 0)
    {
        ::close(ready[0]);
        ::close(release[1]);
        const int error = mountInOwnNamespace(mountPoint_.c_str(), options.c_str(), userMap, groupMap);
        (void)!::write(ready[1], &error, sizeof(error));
        char byte;
        // Nothing is written to this pipe. The read returns 0 once the last write end is closed,
        // which also happens if the parent dies.
        while (error == 0 && ::read(release[0], &byte, 1) < 0 && errno == EINTR)
        {
        }
        ::_exit(0);
    }
    ::close(ready[1]);
    ::close(release[0]);
    release_ = release[1];
    // ECHILD stands if the child dies before reporting: the read then meets the end of the pipe
    // and leaves error untouched. That end comes only because the parent has closed its own write
    // end.
    int error = ECHILD;
    while (child_ > 0 && ::read(ready[0], &error, sizeof(error)) < 0 && errno == EINTR)
    {
    }
    ::close(ready[0]);
    if (child_ < 0 || error != 0)
        failure_ = std::string("can't mount a small tmpfs: ") + std::strerror(child_ < 0 ? errno : error);
    else
        path_ = std::filesystem::path("/proc") / std::to_string(child_) / "root" / mountPoint_.relative_path();
}

SmallFileSystem::~SmallFileSystem()
{
    // Closing the pipe ends the child's wait, so it must come before waitpid, which would
    // otherwise hang.
    if (release_ >= 0)
        ::close(release_);
    if (child_ > 0)
        while (::waitpid(child_, nullptr, 0) < 0 && errno == EINTR)
        {
        }
    if (!mountPoint_.empty())
        ::rmdir(mountPoint_.c_str());
}

bool SmallFileSystem::fill() const
{
    const int fd = ::open((path_ / "filler").c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    const std::vector<char> block(4096, 'f');
    bool full = false;
    // Whole blocks first, then single bytes into what the last block left.
    for (std::size_t size : {block.size(), std::size_t(1)})
        for (;;)
        {
            const ssize_t written = ::write(fd, block.data(), size);
            if (written < 0 && errno == EINTR)
                continue;
            // A short write counts as progress and the loop goes on. A failed or empty write ends
            // the pass for this size, and only ENOSPC marks the file system as full.
            if (written <= 0)
            {
                full = full || (written < 0 && errno == ENOSPC);
                break;
            }
        }
    ::close(fd);
    return full;
}

void SmallFileSystem::makeRoom() const
{
    ::unlink((path_ / "filler").c_str());
}
