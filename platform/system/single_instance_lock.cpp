#include "platform/system/single_instance_lock.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Platform
{
namespace
{
bool isOwnRegularFile(int descriptor)
{
    struct stat info;
    return ::fstat(descriptor, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::geteuid();
}
}

std::unique_ptr<SingleInstanceLock> SingleInstanceLock::acquire(const std::filesystem::path& file, Status& status)
{
    // Non-blocking, so that a fifo planted in a shared folder cannot hold up the start.
    const int descriptor = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
    if (descriptor < 0)
    {
        status = Status::Unavailable;
        return nullptr;
    }
    if (!isOwnRegularFile(descriptor))
    {
        status = Status::Unavailable;
        ::close(descriptor);
        return nullptr;
    }
    if (::flock(descriptor, LOCK_EX | LOCK_NB) != 0)
    {
        status = errno == EWOULDBLOCK ? Status::HeldElsewhere : Status::Unavailable;
        ::close(descriptor);
        return nullptr;
    }
    status = Status::Acquired;
    return std::unique_ptr<SingleInstanceLock>(new SingleInstanceLock(descriptor));
}

std::unique_ptr<SingleInstanceLock> SingleInstanceLock::acquireFirst(const std::vector<std::filesystem::path>& files,
                                                                     Status& status)
{
    status = Status::Unavailable;
    for (const std::filesystem::path& file : files)
    {
        auto lock = acquire(file, status);
        if (status != Status::Unavailable)
            return lock;
    }
    return nullptr;
}

SingleInstanceLock::SingleInstanceLock(int descriptor) : descriptor_(descriptor)
{
}

SingleInstanceLock::~SingleInstanceLock()
{
    ::close(descriptor_);
}
}
