/*
 * Forwards the virtual file calls to the system functions with arguments, results and errno
 * unchanged, and hands out one shared object for them.
 */
#include "engine/internals/serialize/file_operations.h"

#include <fcntl.h>
#include <cstdio>
#include <unistd.h>

namespace
{
class SystemFileOperations : public FileOperations
{
public:
    // Without the leading "::" the name would find this member first and call itself without end.
    int open(const char* path, int flags, mode_t mode) override { return ::open(path, flags, mode); }
    ssize_t read(int fd, void* bytes, std::size_t count) override { return ::read(fd, bytes, count); }
    ssize_t writev(int fd, const iovec* chunks, int count) override { return ::writev(fd, chunks, count); }
    int fstat(int fd, struct stat* status) override { return ::fstat(fd, status); }
    int fsync(int fd) override { return ::fsync(fd); }
    int close(int fd) override { return ::close(fd); }
    int stat(const char* path, struct stat* status) override { return ::stat(path, status); }
    int rename(const char* from, const char* to) override { return std::rename(from, to); }
    int unlink(const char* path) override { return ::unlink(path); }
};
}

FileOperations& FileOperations::system()
{
    // Built on the first call, even if several threads arrive together; it has no state, so
    // callers can share it.
    static SystemFileOperations operations;
    return operations;
}
