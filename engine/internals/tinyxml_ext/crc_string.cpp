#include "engine/internals/tinyxml_ext/crc_string.h"

#include <zlib.h>

// Keys are often built by static initialisers, before logging exists, so
// nothing here may log.
CrcString::CrcString(const char* text) : crc(0), text(text ? text : "")
{
    crc = computeCrc(this->text);
}

CrcString::CrcString(const std::string& text) : crc(computeCrc(text)), text(text) {}

std::uint32_t CrcString::computeCrc(std::string_view bytes)
{
    const uLong initial = crc32_z(0L, Z_NULL, 0);
    return static_cast<std::uint32_t>(crc32_z(initial, reinterpret_cast<const Bytef*>(bytes.data()), bytes.size()));
}
