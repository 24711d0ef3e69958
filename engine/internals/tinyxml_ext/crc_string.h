#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

// A name kept with the standard CRC-32 of its bytes. Keys compare and order
// by the CRC alone; the text rides along for messages.
class CrcString
{
public:
    CrcString(const char* text);
    CrcString(const std::string& text);

    static std::uint32_t computeCrc(std::string_view bytes);

    bool operator==(const CrcString& other) const { return crc == other.crc; }
    bool operator<(const CrcString& other) const { return crc < other.crc; }

    std::uint32_t crc;
    std::string text;
};

template <>
struct std::hash<CrcString>
{
    std::size_t operator()(const CrcString& key) const noexcept { return key.crc; }
};
