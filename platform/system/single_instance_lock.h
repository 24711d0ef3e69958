#pragma once

#include <filesystem>
#include <memory>
#include <vector>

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
        Unavailable,     // the lock file cannot be opened or is not this user's own
    };

    ~SingleInstanceLock();
    SingleInstanceLock(const SingleInstanceLock&) = delete;
    SingleInstanceLock& operator=(const SingleInstanceLock&) = delete;

    // Creates the file when missing and locks it. A symbolic link in its
    // place is never followed, and a file that is not a regular file of this
    // user is not used. The lock is returned only when the status is Acquired.
    static std::unique_ptr<SingleInstanceLock> acquire(const std::filesystem::path& file, Status& status);

    // Tries the files in turn until one is locked or found held elsewhere;
    // Unavailable when none of them can be used.
    static std::unique_ptr<SingleInstanceLock> acquireFirst(const std::vector<std::filesystem::path>& files,
                                                            Status& status);

private:
    explicit SingleInstanceLock(int descriptor);

    int descriptor_;
};
}
