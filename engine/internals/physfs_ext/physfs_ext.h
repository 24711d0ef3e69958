#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

// Whole-file reads and text conversions through the virtual file system.
// Paths are lower-cased before they are opened.
namespace PhysFsExt
{
// The file's bytes and their count in size, or null (logged) on failure.
std::unique_ptr<std::uint8_t[]> bufferFromFile(const char* filePath, std::size_t& size);

// The file's bytes followed by a terminating zero, or null (logged) on failure.
std::unique_ptr<char[]> stringFromFile(const char* filePath);

std::wstring utf8ToWString(const char* text);
std::string wstringToUtf8(const wchar_t* text);
}
