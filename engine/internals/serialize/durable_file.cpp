/*
 * Reads, writes, renames and removes whole files through a FileOperations object. A caller makes
 * new content last by calling write() on a side path and, only if that succeeds, replace() to move
 * it over the target. Failure paths share one pattern: errno is saved at once, the failure is
 * logged, and failedWith() puts the value back, because logging and cleanup may overwrite it.
 * Descriptors are held by FileDescriptor, so early returns close them.
 */
#include "engine/internals/serialize/durable_file.h"

#include "engine/internals/logger/logger.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <vector>

namespace DurableFile
{
namespace
{
// The callers tell the player why from errno, which a log line may change.
bool failedWith(int error)
{
    errno = error;
    return false;
}

// Owns one descriptor. The destructor ignores the result of its close, so code that must know
// whether closing worked calls close() itself.
class FileDescriptor
{
public:
    FileDescriptor(FileOperations& files, int fd) : files_(files), fd_(fd) {}
    ~FileDescriptor()
    {
        if (fd_ >= 0)
            files_.close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    // Closes now and reports whether the close succeeded.
    bool close()
    {
        const int fd = fd_;
        // Cleared before the close, so the destructor does not close the number again, when it
        // might already belong to another file.
        fd_ = -1;
        return files_.close(fd) == 0;
    }

private:
    FileOperations& files_;
    int fd_;
};

// Hands the chunks to writev and, after a partial write, carries on from the first unwritten byte.
// With chunks of 4 and 6 bytes and 7 written, the loop passes the first chunk, 3 remain, and the
// second chunk is left starting at its fourth byte with 3 to go.
bool writeAll(FileOperations& files, int fd, Chunks chunks)
{
    std::vector<iovec> left;
    left.reserve(chunks.size());
    // Empty chunks are dropped because a writev of nothing but empty chunks returns 0, which
    // counts as a failure below. Content with no bytes thus makes no writev call and succeeds.
    for (const std::span<const std::uint8_t> chunk : chunks)
        if (!chunk.empty())
            left.push_back({const_cast<std::uint8_t*>(chunk.data()), chunk.size()});
    std::size_t first = 0;
    while (first < left.size())
    {
        // writev rejects more than IOV_MAX chunks in one call, so longer lists go out in several.
        const int count = static_cast<int>(std::min<std::size_t>(left.size() - first, IOV_MAX));
        ssize_t written = files.writev(fd, left.data() + first, count);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
        {
            // A return of 0 sets no errno, so one is supplied for the caller.
            if (written == 0)
                errno = EIO;
            return false;
        }
        for (; written > 0 && static_cast<std::size_t>(written) >= left[first].iov_len; ++first)
            written -= static_cast<ssize_t>(left[first].iov_len);
        if (written > 0)
        {
            left[first].iov_base = static_cast<std::uint8_t*>(left[first].iov_base) + written;
            left[first].iov_len -= static_cast<std::size_t>(written);
        }
    }
    return true;
}

bool syncFolder(FileOperations& files, const std::filesystem::path& folder)
{
    // The parent path of a bare file name is empty, and open fails on an empty path; the file then
    // lies in the current folder.
    const char* path = folder.empty() ? "." : folder.c_str();
    FileDescriptor fd(files, files.open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0));
    if (!fd.valid())
    {
        const int error = errno;
        ORB_LOG_ERROR("can't open folder \"%s\" to sync it: %s", path, std::strerror(error));
        return failedWith(error);
    }
    // A file system that cannot sync folders says so with EINVAL; its renames
    // last as they are.
    if (files.fsync(fd.get()) != 0 && errno != EINVAL)
    {
        const int error = errno;
        ORB_LOG_ERROR("can't sync folder \"%s\": %s", path, std::strerror(error));
        return failedWith(error);
    }
    return true;
}
}

ReadResult read(FileOperations& files, const std::filesystem::path& path, std::size_t zeroPadding)
{
    FileDescriptor fd(files, files.open(path.c_str(), O_RDONLY | O_CLOEXEC, 0));
    if (!fd.valid())
    {
        const int error = errno;
        if (error == ENOENT)
            return {ReadStatus::Missing, {}};
        ORB_LOG_ERROR("can't open \"%s\": %s", path.c_str(), std::strerror(error));
        failedWith(error);
        return {ReadStatus::Failed, {}};
    }
    struct stat status;
    const bool statted = files.fstat(fd.get(), &status) == 0;
    // Opening a folder read-only succeeds, so the type has to be checked before st_size is used as
    // a length. Asking the descriptor, not the path, describes the very file that was opened.
    if (!statted || !S_ISREG(status.st_mode))
    {
        // errno means something only when fstat failed; for a wrong type a code is chosen here.
        const int error = !statted ? errno : S_ISDIR(status.st_mode) ? EISDIR : EIO;
        ORB_LOG_ERROR("\"%s\" is not a readable file", path.c_str());
        failedWith(error);
        return {ReadStatus::Failed, {}};
    }
    const auto size = static_cast<std::size_t>(status.st_size);
    // Every byte is read over, so the buffer is not cleared first.
    auto bytes = std::make_unique_for_overwrite<std::uint8_t[]>(size + zeroPadding);
    std::memset(bytes.get() + size, 0, zeroPadding);
    std::size_t done = 0;
    while (done < size)
    {
        const ssize_t count = files.read(fd.get(), bytes.get() + done, size - done);
        if (count < 0 && errno == EINTR)
            continue;
        // A count of 0 before size bytes have arrived means the file became shorter, which fails
        // as EIO instead of returning a buffer with an unfilled part. Bytes added after fstat are
        // not read.
        if (count <= 0)
        {
            const int error = count < 0 ? errno : EIO;
            ORB_LOG_ERROR("can't read \"%s\": %s", path.c_str(), count < 0 ? std::strerror(error) : "file shrank");
            failedWith(error);
            return {ReadStatus::Failed, {}};
        }
        done += static_cast<std::size_t>(count);
    }
    return {ReadStatus::Read, std::move(bytes), size};
}

bool write(FileOperations& files, const std::filesystem::path& path, Chunks chunks)
{
    // O_EXCL below refuses a path that is taken, so a leftover file has to go first.
    if (!DurableFile::remove(files, path))
        return false;
    FileDescriptor fd(files, files.open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
    if (!fd.valid())
    {
        const int error = errno;
        ORB_LOG_ERROR("can't create \"%s\": %s", path.c_str(), std::strerror(error));
        return failedWith(error);
    }
    const bool written = writeAll(files, fd.get(), chunks) && files.fsync(fd.get()) == 0;
    // Closing may change errno. The value matters only if writing or syncing failed.
    const int writeError = errno;
    const bool closed = fd.close();
    if (written && closed)
        return true;
    // If the bytes were written and synced, the close is what failed, and errno still holds its
    // reason.
    const int error = written ? errno : writeError;
    ORB_LOG_ERROR("can't write \"%s\": %s", path.c_str(), std::strerror(error));
    files.unlink(path.c_str());
    return failedWith(error);
}

bool write(FileOperations& files, const std::filesystem::path& path, std::span<const std::uint8_t> bytes)
{
    // The span points at the parameter, which lives until the call returns.
    return write(files, path, Chunks(&bytes, 1));
}

bool replace(FileOperations& files, const std::filesystem::path& from, const std::filesystem::path& to)
{
    if (files.rename(from.c_str(), to.c_str()) != 0)
    {
        const int error = errno;
        ORB_LOG_ERROR("can't rename \"%s\" to \"%s\": %s", from.c_str(), to.c_str(), std::strerror(error));
        return failedWith(error);
    }
    // The folder of to is the one synced, which covers both names when from lies beside its
    // target.
    return syncFolder(files, to.parent_path());
}

bool remove(FileOperations& files, const std::filesystem::path& path)
{
    if (files.unlink(path.c_str()) == 0 || errno == ENOENT)
        return true;
    const int error = errno;
    ORB_LOG_ERROR("can't remove \"%s\": %s", path.c_str(), std::strerror(error));
    return failedWith(error);
}

bool exists(FileOperations& files, const std::filesystem::path& path)
{
    struct stat status;
    // Only ENOENT and ENOTDIR show that nothing is there; after EACCES, for one, the answer is
    // true.
    return files.stat(path.c_str(), &status) == 0 || (errno != ENOENT && errno != ENOTDIR);
}
}
