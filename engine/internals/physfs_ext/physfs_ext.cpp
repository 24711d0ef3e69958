/*
 * Reads whole files from the PhysicsFS search path into new arrays and converts text between UTF-8
 * and wide strings. The two public readers share one helper that lower-cases the path, opens the
 * file, has readOpenFile() fetch the bytes and closes it again. They differ in the element type
 * and in the zero placed behind the text. The conversions keep one growing buffer per thread, so
 * they need no lock.
 */
#include "engine/internals/physfs_ext/physfs_ext.h"

#include "engine/internals/logger/logger.h"

#include <physfs.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <cwchar>
#include <vector>

namespace PhysFsExt
{
namespace
{
// The conversions below cast between wchar_t and PHYSFS_uint32 pointers, which needs both to have
// the same size.
static_assert(sizeof(wchar_t) == sizeof(PHYSFS_uint32), "wide strings hold UCS-4 here");

std::string lowerCased(const char* text)
{
    std::string lower(text);
    // The parameter is unsigned char because std::tolower is undefined for negative values, which
    // bytes above 127 would be in a signed char.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}
}

// A short read still returns the array, so the caller must compare count with length to notice it.
// Only the first count + extra elements hold defined values, because the arrays are allocated
// without being cleared.
template <class Byte>
std::unique_ptr<Byte[]> readOpenFile(PHYSFS_File* file, std::uint64_t length, std::size_t extra, std::uint64_t& count)
{
    // Most files arrive in the first read; a larger one doubles the array
    // each time it fills.
    constexpr std::uint64_t firstRead = 4u << 20;
    count = 0;
    if (length > largestWholeFile)
    {
        ORB_LOG_ERROR("PhysFsExt: a file of %llu bytes is too large to read whole",
                      static_cast<unsigned long long>(length));
        return nullptr;
    }
    // A file of 10 MiB is read in steps of 4, 4 and 2 MiB while the capacity goes from 4 to 8 to
    // 10. A length of 0 allocates just the extra elements.
    std::uint64_t capacity = std::min(length, firstRead);
    auto data = std::make_unique_for_overwrite<Byte[]>(capacity + extra);
    for (;;)
    {
        const std::uint64_t wanted = capacity - count;
        const PHYSFS_sint64 read = PHYSFS_readBytes(file, data.get() + count, wanted);
        if (read > 0)
            count += static_cast<std::uint64_t>(read);
        // The negative case is tested first, since the cast would turn an error of -1 into a huge
        // count. A read shorter than asked for means that the data has ended.
        if (read < 0 || static_cast<std::uint64_t>(read) < wanted || count == length)
            break;
        const std::uint64_t grown = std::min(length, 2 * capacity);
        auto larger = std::make_unique_for_overwrite<Byte[]>(grown + extra);
        std::copy_n(data.get(), count, larger.get());
        data = std::move(larger);
        capacity = grown;
    }
    // The zeros go directly behind the bytes that arrived, not behind the announced length, so
    // text stays terminated after a short read too.
    std::fill_n(data.get() + count, extra, Byte(0));
    return data;
}

// The template's body is in this source file, so each element type that other files use has to be
// instantiated here.
template std::unique_ptr<char[]> readOpenFile<char>(PHYSFS_File*, std::uint64_t, std::size_t, std::uint64_t&);
template std::unique_ptr<std::uint8_t[]> readOpenFile<std::uint8_t>(PHYSFS_File*, std::uint64_t, std::size_t,
                                                                    std::uint64_t&);

namespace
{
// Reads the whole file into a new array with extra zeroed elements behind
// the data; who names the caller in the log lines.
template <class Byte>
std::unique_ptr<Byte[]> readWholeFile(const char* filePath, std::size_t extra, std::size_t& size, const char* who)
{
    ORB_CHECK(filePath);
    if (!filePath)
        return nullptr;
    const std::string lowerFilePath = lowerCased(filePath);
    PHYSFS_File* file = PHYSFS_openRead(lowerFilePath.c_str());
    if (!file)
    {
        ORB_CHECK(lowerFilePath.find('#') == std::string::npos);
        // A file named with capitals is never found under them.
        if (lowerFilePath != filePath)
            ORB_LOG_WARNING("%s: File '%s' doesn't exist (names are looked up in lower case: '%s')", who, filePath,
                            lowerFilePath.c_str());
        else
            ORB_LOG_WARNING("%s: File '%s' doesn't exist", who, filePath);
        return nullptr;
    }
    const PHYSFS_sint64 length = PHYSFS_fileLength(file);
    std::unique_ptr<Byte[]> data;
    std::uint64_t read = 0;
    // PhysicsFS reports -1 for a length it cannot determine; the read is then skipped and the
    // failure handled after closing.
    if (length >= 0)
        data = readOpenFile<Byte>(file, static_cast<std::uint64_t>(length), extra, read);
    PHYSFS_close(file);
    // This also covers a refused length, for which read is still 0. size is left untouched on
    // every failure.
    if (length < 0 || read != static_cast<std::uint64_t>(length))
    {
        ORB_LOG_WARNING("%s: Can't read file '%s'", who, filePath);
        return nullptr;
    }
    size = static_cast<std::size_t>(length);
    return data;
}
}

std::unique_ptr<std::uint8_t[]> bufferFromFile(const char* filePath, std::size_t& size)
{
    // An empty file gives a non-null array and a size of 0, so null means failure alone.
    return readWholeFile<std::uint8_t>(filePath, 0, size, "PhysFsExt::bufferFromFile");
}

std::unique_ptr<char[]> stringFromFile(const char* filePath)
{
    std::size_t size = 0;
    // The one extra element is the terminating zero. The size is dropped, so callers see the text
    // up to its first zero byte.
    return readWholeFile<char>(filePath, 1, size, "PhysFsExt::stringFromFile");
}

std::optional<FileStamp> fileStamp(const char* filePath)
{
    PHYSFS_Stat stat{};
    // The null test must come first, as lowerCased() needs a string. Directories and other
    // non-regular entries count as missing.
    if (!filePath || PHYSFS_stat(lowerCased(filePath).c_str(), &stat) == 0 || stat.filetype != PHYSFS_FILETYPE_REGULAR)
        return std::nullopt;
    return FileStamp{stat.modtime, stat.filesize};
}

std::wstring utf8ToWString(const char* text)
{
    if (!text)
        return {};
    // Each UTF-8 byte yields at most one character.
    thread_local std::vector<PHYSFS_uint32> buffer;
    const std::size_t capacity = std::strlen(text) + 1;
    if (buffer.size() < capacity)
        buffer.resize(capacity);
    // The size is passed in bytes, not characters. The two bytes of "é" get three slots, of which
    // one character and the terminator are used.
    PHYSFS_utf8ToUcs4(text, buffer.data(), capacity * sizeof(PHYSFS_uint32));
    return std::wstring(reinterpret_cast<const wchar_t*>(buffer.data()));
}

std::string wstringToUtf8(const wchar_t* text)
{
    if (!text)
        return {};
    // Each character takes at most four UTF-8 bytes.
    thread_local std::vector<char> buffer;
    const std::size_t capacity = 4 * std::wcslen(text) + 1;
    if (buffer.size() < capacity)
        buffer.resize(capacity);
    // Here capacity already counts bytes: one character reserves 4 + 1, and "€" fills three of
    // them plus the terminator.
    PHYSFS_utf8FromUcs4(reinterpret_cast<const PHYSFS_uint32*>(text), buffer.data(), capacity);
    return std::string(buffer.data());
}
}
