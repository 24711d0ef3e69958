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

int SingleInstanceLock::lockFile(const std::filesystem::path& file, Status& status)
{
    // Non-blocking, so that a fifo planted in a shared folder cannot hold up the start.
    const int descriptor = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
    if (descriptor < 0)
    {
        status = Status::Unavailable;
        return -1;
    }
    if (!isOwnRegularFile(descriptor))
    {
        status = Status::Unavailable;
        ::close(descriptor);
        return -1;
    }
    if (::flock(descriptor, LOCK_EX | LOCK_NB) != 0)
    {
        status = errno == EWOULDBLOCK ? Status::HeldElsewhere : Status::Unavailable;
        ::close(descriptor);
        return -1;
    }
    status = Status::Acquired;
    return descriptor;
}

std::unique_ptr<SingleInstanceLock> SingleInstanceLock::acquire(const std::filesystem::path& file, Status& status)
{
    const int descriptor = lockFile(file, status);
    return descriptor < 0 ? nullptr : std::unique_ptr<SingleInstanceLock>(new SingleInstanceLock({descriptor}));
}

std::unique_ptr<SingleInstanceLock> SingleInstanceLock::acquireEvery(const std::vector<std::filesystem::path>& files,
                                                                     Status& status)
{
    // Owned from the first, so that a refusal lets go of what was taken.
    std::unique_ptr<SingleInstanceLock> lock(new SingleInstanceLock({}));
    for (const std::filesystem::path& file : files)
    {
        Status fileStatus;
        const int descriptor = lockFile(file, fileStatus);
        if (fileStatus == Status::HeldElsewhere)
        {
            status = Status::HeldElsewhere;
            return nullptr;
        }
        if (descriptor >= 0)
            lock->descriptors_.push_back(descriptor);
    }
    if (lock->descriptors_.empty())
    {
        status = Status::Unavailable;
        return nullptr;
    }
    status = Status::Acquired;
    return lock;
}

SingleInstanceLock::SingleInstanceLock(std::vector<int> descriptors) : descriptors_(std::move(descriptors)) {}

SingleInstanceLock::~SingleInstanceLock()
{
    for (const int descriptor : descriptors_)
        ::close(descriptor);
}
}
