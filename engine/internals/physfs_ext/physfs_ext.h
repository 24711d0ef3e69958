#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

struct PHYSFS_File;

// Whole-file reads and text conversions through the virtual file system.
// Paths are lower-cased before they are opened.
namespace PhysFsExt
{
// The file's bytes and their count in size, or null (logged) on failure.
std::unique_ptr<std::uint8_t[]> bufferFromFile(const char* filePath, std::size_t& size);

// The file's bytes followed by a terminating zero, or null (logged) on failure.
std::unique_ptr<char[]> stringFromFile(const char* filePath);

// What tells one version of a file from another.
struct FileStamp
{
    std::int64_t modified = 0;
    std::int64_t size = 0;
    bool operator==(const FileStamp&) const = default;
};
// Null when there is no such file.
std::optional<FileStamp> fileStamp(const char* filePath);

// No file of the game comes near this. A damaged archive entry may claim
// far more, and PhysicsFS may even deliver it (an entry whose data runs past
// the end of the archive).
inline constexpr std::uint64_t largestWholeFile = 256u << 20;

// Reads an open file up to length bytes, the length PhysicsFS reports, into
// a new array followed by extra zeroed elements; count receives how many
// bytes arrived. The array grows only as the bytes really arrive, so an
// archive entry that claims more than it holds costs no more than it holds.
// A length above largestWholeFile is refused (logged, null).
template <class Byte>
std::unique_ptr<Byte[]> readOpenFile(PHYSFS_File* file, std::uint64_t length, std::size_t extra, std::uint64_t& count);

std::wstring utf8ToWString(const char* text);
std::string wstringToUtf8(const wchar_t* text);
}
