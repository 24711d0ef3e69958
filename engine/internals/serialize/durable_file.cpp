#include "serialize/durable_file.h"

#include "logger/logger.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace DurableFile
{
namespace
{
class FileDescriptor
{
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    // Closes now and reports whether the close succeeded.
    bool close()
    {
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }

private:
    int fd_;
};

bool writeAll(int fd, std::span<const std::uint8_t> bytes)
{
    while (!bytes.empty())
    {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0)
        {
            if (errno == EINTR)
                continue;
            return false;
        }
        bytes = bytes.subspan(static_cast<std::size_t>(written));
    }
    return true;
}

void syncFolder(const std::filesystem::path& folder)
{
    FileDescriptor fd(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // Some file systems cannot sync a folder; the rename has happened anyway.
    if (fd.valid() && ::fsync(fd.get()) != 0 && errno != EINVAL)
        ORB_LOG_WARNING("can't sync folder \"%s\": %s", folder.c_str(), std::strerror(errno));
}
}

ReadResult read(const std::filesystem::path& path)
{
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd.valid())
    {
        if (errno == ENOENT)
            return {ReadStatus::Missing, {}};
        ORB_LOG_ERROR("can't open \"%s\": %s", path.c_str(), std::strerror(errno));
        return {ReadStatus::Failed, {}};
    }
    struct stat status;
    if (::fstat(fd.get(), &status) != 0 || !S_ISREG(status.st_mode))
    {
        ORB_LOG_ERROR("\"%s\" is not a readable file", path.c_str());
        return {ReadStatus::Failed, {}};
    }
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(status.st_size));
    std::size_t done = 0;
    while (done < bytes.size())
    {
        const ssize_t count = ::read(fd.get(), bytes.data() + done, bytes.size() - done);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
        {
            ORB_LOG_ERROR("can't read \"%s\": %s", path.c_str(), count < 0 ? std::strerror(errno) : "file shrank");
            return {ReadStatus::Failed, {}};
        }
        done += static_cast<std::size_t>(count);
    }
    return {ReadStatus::Read, std::move(bytes)};
}

bool write(const std::filesystem::path& path, std::span<const std::uint8_t> bytes)
{
    if (!DurableFile::remove(path))
        return false;
    FileDescriptor fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
    if (!fd.valid())
    {
        ORB_LOG_ERROR("can't create \"%s\": %s", path.c_str(), std::strerror(errno));
        return false;
    }
    const bool written = writeAll(fd.get(), bytes) && ::fsync(fd.get()) == 0;
    const int writeError = errno;
    const bool closed = fd.close();
    if (written && closed)
        return true;
    ORB_LOG_ERROR("can't write \"%s\": %s", path.c_str(), std::strerror(written ? errno : writeError));
    ::unlink(path.c_str());
    return false;
}

bool replace(const std::filesystem::path& from, const std::filesystem::path& to)
{
    if (::rename(from.c_str(), to.c_str()) != 0)
    {
        ORB_LOG_ERROR("can't rename \"%s\" to \"%s\": %s", from.c_str(), to.c_str(), std::strerror(errno));
        return false;
    }
    syncFolder(to.parent_path());
    return true;
}

bool remove(const std::filesystem::path& path)
{
    if (::unlink(path.c_str()) == 0 || errno == ENOENT)
        return true;
    ORB_LOG_ERROR("can't remove \"%s\": %s", path.c_str(), std::strerror(errno));
    return false;
}
}
