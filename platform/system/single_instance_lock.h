#pragma once

#include <filesystem>
#include <memory>
#include <vector>

namespace Platform
{
// Keeps other copies of the program from running at the same time: exclusive
// locks on files, released when the holder goes away (also when the process
// dies).
class SingleInstanceLock
{
public:
    enum class Status
    {
        Acquired,
        HeldElsewhere, // another instance holds the lock
        Unavailable,   // no lock file can be opened or is this user's own
    };

    ~SingleInstanceLock();
    SingleInstanceLock(const SingleInstanceLock&) = delete;
    SingleInstanceLock& operator=(const SingleInstanceLock&) = delete;

    // Creates the file when missing and locks it. A symbolic link in its
    // place is never followed, and a file that is not a regular file of this
    // user is not used. The lock is returned only when the status is Acquired.
    static std::unique_ptr<SingleInstanceLock> acquire(const std::filesystem::path& file, Status& status);

    // Locks every usable one of the files, in their order, so that copies
    // that can use only some of them still meet on the others: HeldElsewhere
    // as soon as one is held, Unavailable when none can be used.
    static std::unique_ptr<SingleInstanceLock> acquireEvery(const std::vector<std::filesystem::path>& files,
                                                            Status& status);

private:
    explicit SingleInstanceLock(std::vector<int> descriptors);

    // The locked file's descriptor, or -1 with the reason in status.
    static int lockFile(const std::filesystem::path& file, Status& status);

    std::vector<int> descriptors_;
};
}
