#include "physfs_ext/physfs_ext.h"

#include "logger/logger.h"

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
static_assert(sizeof(wchar_t) == sizeof(PHYSFS_uint32), "wide strings hold UCS-4 here");

std::string lowerCased(const char* text)
{
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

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
        ORB_LOG_WARNING("%s: File '%s' doesn't exist", who, filePath);
        return nullptr;
    }
    const PHYSFS_sint64 length = PHYSFS_fileLength(file);
    std::unique_ptr<Byte[]> data;
    PHYSFS_sint64 read = -1;
    if (length >= 0)
    {
        data = std::make_unique<Byte[]>(static_cast<std::size_t>(length) + extra);
        read = PHYSFS_readBytes(file, data.get(), static_cast<PHYSFS_uint64>(length));
    }
    PHYSFS_close(file);
    if (length < 0 || read != length)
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
    return readWholeFile<std::uint8_t>(filePath, 0, size, "PhysFsExt::bufferFromFile");
}

std::unique_ptr<char[]> stringFromFile(const char* filePath)
{
    std::size_t size = 0;
    return readWholeFile<char>(filePath, 1, size, "PhysFsExt::stringFromFile");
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
    PHYSFS_utf8FromUcs4(reinterpret_cast<const PHYSFS_uint32*>(text), buffer.data(), capacity);
    return std::string(buffer.data());
}
}
