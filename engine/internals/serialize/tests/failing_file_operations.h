#pragma once

#include "engine/internals/serialize/file_operations.h"

#include <map>
#include <string>
#include <vector>

// The system's file calls, one of which can be made to fail with EIO. Every
// call is recorded as its name and the names of the files it touches.
class FailingFileOperations : public FileOperations
{
public:
    // The number-th call from now on fails (1 for the next one).
    void failCall(int number);
    void failNothing() { failingCall_ = 0; }

    bool hasFailed() const { return failedAt_ >= 0; }
    // Calls since failCall, such as "rename profiles.tmp profiles.bin".
    const std::vector<std::string>& calls() const { return calls_; }
    // Whether the call was made and succeeded before the failing one.
    bool succeededBeforeFailure(const std::string& call) const;
    // Whether the first call succeeded and later the second, failure or not.
    bool succeededInOrder(const std::string& first, const std::string& second) const;
    std::string failedCall() const { return hasFailed() ? calls_[std::size_t(failedAt_)] : std::string(); }

    int open(const char* path, int flags, mode_t mode) override;
    ssize_t read(int fd, void* bytes, std::size_t count) override;
    ssize_t writev(int fd, const iovec* chunks, int count) override;
    int fstat(int fd, struct stat* status) override;
    int fsync(int fd) override;
    int close(int fd) override;
    int stat(const char* path, struct stat* status) override;
    int rename(const char* from, const char* to) override;
    int unlink(const char* path) override;

private:
    // Records the call; true when it is the one to fail, with errno set.
    bool fails(const std::string& call);
    std::string nameOf(int fd) const;

    int failingCall_ = 0;
    int failedAt_ = -1;
    std::vector<std::string> calls_;
    std::map<int, std::string> openFiles_;
};
