/*
 * Records every file call as text and forwards it to the system's own operations, except for one
 * chosen call that fails without being forwarded, close aside. All overrides go through fails,
 * which does the recording, counting and failing. Descriptor calls know only a number, so open
 * remembers the file name under it and close forgets it.
 */
#include "engine/internals/serialize/tests/failing_file_operations.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>

namespace
{
// Folders are dropped, so expected calls can be written without knowing where the test's files
// live.
std::string nameOf(const char* path)
{
    return std::filesystem::path(path).filename().string();
}
}

void FailingFileOperations::failCall(int number)
{
    // Counting starts over with an empty list. The names of open files are kept, as their
    // descriptors may still be used by later calls.
    failingCall_ = number;
    failedAt_ = -1;
    calls_.clear();
}

bool FailingFileOperations::succeededBeforeFailure(const std::string& call) const
{
    // The search stops just before the failed entry, which is in the list as well.
    const auto end = hasFailed() ? calls_.begin() + failedAt_ : calls_.end();
    return std::find(calls_.begin(), end, call) != end;
}

bool FailingFileOperations::succeededInOrder(const std::string& first, const std::string& second) const
{
    std::size_t matched = 0;
    // One entry can match just one of the two names, so equal names need two separate calls. The
    // failed entry is passed over.
    for (std::size_t i = 0; i < calls_.size() && matched < 2; ++i)
        if (int(i) != failedAt_ && calls_[i] == (matched == 0 ? first : second))
            ++matched;
    return matched == 2;
}

bool FailingFileOperations::fails(const std::string& call)
{
    calls_.push_back(call);
    // Zero turns failing off. Calls count from 1 but the list from 0, so failing call 3 sets
    // failedAt_ to 2.
    if (failingCall_ <= 0 || int(calls_.size()) != failingCall_)
        return false;
    failedAt_ = int(calls_.size()) - 1;
    errno = EIO;
    return true;
}

std::string FailingFileOperations::nameOf(int fd) const
{
    const auto found = openFiles_.find(fd);
    // A descriptor that was not opened through this object is recorded as "?".
    return found == openFiles_.end() ? "?" : found->second;
}

int FailingFileOperations::open(const char* path, int flags, mode_t mode)
{
    if (fails("open " + ::nameOf(path)))
        return -1;
    const int fd = system().open(path, flags, mode);
    if (fd >= 0)
        openFiles_[fd] = ::nameOf(path);
    return fd;
}

ssize_t FailingFileOperations::read(int fd, void* bytes, std::size_t count)
{
    return fails("read " + nameOf(fd)) ? -1 : system().read(fd, bytes, count);
}

ssize_t FailingFileOperations::writev(int fd, const iovec* chunks, int count)
{
    return fails("write " + nameOf(fd)) ? -1 : system().writev(fd, chunks, count);
}

int FailingFileOperations::fstat(int fd, struct stat* status)
{
    return fails("fstat " + nameOf(fd)) ? -1 : system().fstat(fd, status);
}

int FailingFileOperations::fsync(int fd)
{
    return fails("fsync " + nameOf(fd)) ? -1 : system().fsync(fd);
}

int FailingFileOperations::close(int fd)
{
    // The name is taken before the entry is erased, or the call would be recorded as "close ?".
    // The entry has to go because the system may give the same number to another file.
    const std::string call = "close " + nameOf(fd);
    openFiles_.erase(fd);
    // A close that fails has still released the descriptor.
    const int result = system().close(fd);
    if (fails(call))
        return -1;
    return result;
}

int FailingFileOperations::stat(const char* path, struct stat* status)
{
    return fails("stat " + ::nameOf(path)) ? -1 : system().stat(path, status);
}

int FailingFileOperations::rename(const char* from, const char* to)
{
    return fails("rename " + ::nameOf(from) + " " + ::nameOf(to)) ? -1 : system().rename(from, to);
}

int FailingFileOperations::unlink(const char* path)
{
    return fails("unlink " + ::nameOf(path)) ? -1 : system().unlink(path);
}
