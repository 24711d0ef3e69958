#pragma once

#include <cstddef>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/uio.h>

// The file calls the profile stores make, as the system makes them: -1 and
// errno on failure. Tests put a layer in their place that fails on demand.
class FileOperations
{
public:
    virtual ~FileOperations() = default;

    virtual int open(const char* path, int flags, mode_t mode) = 0;
    virtual ssize_t read(int fd, void* bytes, std::size_t count) = 0;
    virtual ssize_t writev(int fd, const iovec* chunks, int count) = 0;
    virtual int fstat(int fd, struct stat* status) = 0;
    virtual int fsync(int fd) = 0;
    virtual int close(int fd) = 0;
    virtual int stat(const char* path, struct stat* status) = 0;
    virtual int rename(const char* from, const char* to) = 0;
    virtual int unlink(const char* path) = 0;

    // The system's own calls.
    static FileOperations& system();
};
