#pragma once

#include <filesystem>
#include <memory>

namespace Platform
{
// Keeps other copies of the program from running at the same time: an
// exclusive lock on a file, released when the holder goes away (also when
// the process dies).
class SingleInstanceLock
{
public:
    enum class Status
    {
        Acquired,
        HeldElsewhere,   // another instance holds the lock
        Unavailable,     // the lock file cannot be opened
    };

    ~SingleInstanceLock();
    SingleInstanceLock(const SingleInstanceLock&) = delete;
    SingleInstanceLock& operator=(const SingleInstanceLock&) = delete;

    // Creates the file when missing and locks it. The lock is returned only
    // when the status is Acquired.
    static std::unique_ptr<SingleInstanceLock> acquire(const std::filesystem::path& file, Status& status);

private:
    explicit SingleInstanceLock(int descriptor);

    int descriptor_;
};
}
