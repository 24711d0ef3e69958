/*
 * Turns a list of names and texts into a zip archive in memory and lets PhysicsFS read it as a
 * mounted folder. The constructor builds the archive string, wraps it in a read-only stream and
 * mounts that; PhysicsFS then reads through the stream callbacks and duplicates the stream as it
 * needs. Streams only view the archive string, so it must stay unchanged until the destructor has
 * unmounted it.
 */
#include "game/src/gamecore/fuzz/memory_mount.h"

#include <physfs.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace FuzzSupport
{
namespace
{
std::uint32_t crc32(std::string_view data)
{
    std::uint32_t crc = 0xFFFFFFFFu;
    for (const char c : data)
    {
        crc ^= static_cast<std::uint8_t>(c);
        // 0u - (crc & 1u) is all ones when the low bit is set and zero otherwise, so the
        // polynomial is mixed in without a branch.
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

void put16(std::string& out, std::uint32_t value)
{
    out.push_back(char(value & 0xFF));
    out.push_back(char((value >> 8) & 0xFF));
}

void put32(std::string& out, std::uint32_t value)
{
    // The low half goes first, as zip wants little-endian numbers: 0x04034B50 becomes the bytes 50
    // 4B 03 04.
    put16(out, value & 0xFFFF);
    put16(out, value >> 16);
}

// PhysicsFS's own memory stream keeps its copies once a file was read from
// it (3.2), so every copy here is a stream of its own.
struct MemoryStream
{
    std::string_view data;
    std::uint64_t position = 0;
};

PHYSFS_sint64 streamRead(PHYSFS_Io* io, void* buffer, PHYSFS_uint64 length)
{
    auto& stream = *static_cast<MemoryStream*>(io->opaque);
    // The position never passes the size, so the subtraction cannot wrap. With 10 bytes, position
    // 8 and length 5, count is 2; at the end it is 0.
    const std::uint64_t count = std::min<std::uint64_t>(length, stream.data.size() - stream.position);
    std::memcpy(buffer, stream.data.data() + stream.position, count);
    stream.position += count;
    return PHYSFS_sint64(count);
}

int streamSeek(PHYSFS_Io* io, PHYSFS_uint64 offset)
{
    auto& stream = *static_cast<MemoryStream*>(io->opaque);
    // Seeking exactly to the end is allowed; going past it fails and keeps the old position, which
    // streamRead relies on.
    if (offset > stream.data.size())
        return 0;
    stream.position = offset;
    return 1;
}

PHYSFS_sint64 streamTell(PHYSFS_Io* io)
{
    return PHYSFS_sint64(static_cast<MemoryStream*>(io->opaque)->position);
}

PHYSFS_sint64 streamLength(PHYSFS_Io* io)
{
    return PHYSFS_sint64(static_cast<MemoryStream*>(io->opaque)->data.size());
}

// Declared early because streamDuplicate calls it while its own body refers to streamDuplicate.
PHYSFS_Io* makeStream(std::string_view data);

PHYSFS_Io* streamDuplicate(PHYSFS_Io* io)
{
    // The copy shares the bytes but starts at position 0, with a position of its own.
    return makeStream(static_cast<MemoryStream*>(io->opaque)->data);
}

void streamDestroy(PHYSFS_Io* io)
{
    delete static_cast<MemoryStream*>(io->opaque);
    delete io;
}

PHYSFS_Io* makeStream(std::string_view data)
{
    // The two null callbacks are write and flush, which a read-only stream does not need.
    return new PHYSFS_Io{0,          new MemoryStream{data}, streamRead,      nullptr, streamSeek,
                         streamTell, streamLength,           streamDuplicate, nullptr, streamDestroy};
}

// Stored (uncompressed) entries, the form PhysicsFS reads straight from memory.
std::string makeZip(const MemoryFiles& files)
{
    std::string archive;
    std::string directory;
    for (const auto& [name, data] : files)
    {
        // Taken before the local header is appended, since the directory entry must point at that
        // header; the first file gets 0.
        const std::uint32_t offset = std::uint32_t(archive.size());
        const std::uint32_t crc = crc32(data);
        const std::uint32_t size = std::uint32_t(data.size());
        put32(archive, 0x04034B50u);
        put16(archive, 10);
        put16(archive, 0);
        put16(archive, 0);
        put32(archive, 0);
        put32(archive, crc);
        put32(archive, size);
        put32(archive, size);
        put16(archive, std::uint32_t(name.size()));
        put16(archive, 0);
        archive += name;
        archive += data;

        put32(directory, 0x02014B50u);
        put16(directory, 10);
        put16(directory, 10);
        put16(directory, 0);
        put16(directory, 0);
        put32(directory, 0);
        put32(directory, crc);
        put32(directory, size);
        put32(directory, size);
        put16(directory, std::uint32_t(name.size()));
        put32(directory, 0);
        put16(directory, 0);
        put16(directory, 0);
        put32(directory, 0);
        put32(directory, offset);
        directory += name;
    }
    // Also taken before appending, so it equals the total length of the file entries.
    const std::uint32_t directoryOffset = std::uint32_t(archive.size());
    archive += directory;
    put32(archive, 0x06054B50u);
    put32(archive, 0);
    put16(archive, std::uint32_t(files.size()));
    put16(archive, std::uint32_t(files.size()));
    put32(archive, std::uint32_t(directory.size()));
    put32(archive, directoryOffset);
    put16(archive, 0);
    return archive;
}
}

MemoryMount::MemoryMount(const MemoryFiles& files, const char* mountPoint) : archive_(makeZip(files))
{
    // Mounts are told apart by name; one input may hold several.
    static unsigned mounted = 0;
    name_ = "memory" + std::to_string(++mounted) + ".zip";
    PHYSFS_Io* stream = makeStream(archive_);
    if (!PHYSFS_mountIo(stream, name_.c_str(), mountPoint, 0))
        std::abort();
}

MemoryMount::~MemoryMount()
{
    // A mount kept to the end of the program went with the file system.
    if (!PHYSFS_isInit())
        return;
    // PhysicsFS refuses to unmount an archive with files still open, so a file handle left open
    // aborts here.
    if (!PHYSFS_unmount(name_.c_str()))
        std::abort();
}
}
