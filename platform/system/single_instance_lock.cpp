#include "platform/system/single_instance_lock.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace Platform
{
std::unique_ptr<SingleInstanceLock> SingleInstanceLock::acquire(const std::filesystem::path& file, Status& status)
{
    int descriptor = open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (descriptor < 0)
    {
        status = Status::Unavailable;
        return nullptr;
    }
    if (flock(descriptor, LOCK_EX | LOCK_NB) != 0)
    {
        status = errno == EWOULDBLOCK ? Status::HeldElsewhere : Status::Unavailable;
        close(descriptor);
        return nullptr;
    }
    status = Status::Acquired;
    return std::unique_ptr<SingleInstanceLock>(new SingleInstanceLock(descriptor));
}

SingleInstanceLock::SingleInstanceLock(int descriptor) : descriptor_(descriptor)
{
}

SingleInstanceLock::~SingleInstanceLock()
{
    close(descriptor_);
}
}
