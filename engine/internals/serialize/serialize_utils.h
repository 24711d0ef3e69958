#pragma once

#include "tinyxml_ext/tinyxml_ext_exceptions.h"

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

static_assert(std::endian::native == std::endian::little,
              "stored archives are little-endian and copied as they lie in memory");

namespace SerializeUtils
{
// Stored data ran out or is damaged. Every failure of an archive or a store
// reader belongs to the TiXmlExt::Exception family, so one catch at the load
// boundary sees them all.
class Exception : public TiXmlExt::Exception
{
};

// Type tags of the tagged binary form; each value is preceded by one.
enum class Tag : std::int32_t
{
    Bool = 1,
    Uint8 = 2,
    Int8 = 3,
    Uint16 = 4,
    Int16 = 5,
    Uint32 = 6,
    Int32 = 7,
    Uint64 = 8,
    Int64 = 9,
    Float = 10,
    Double = 11,
    String = 12,
    WideString = 13,
    // Written by nothing; skip passes it.
    WordArray = 14,
    Serializable = 15,
};

using Bytes = std::vector<std::uint8_t>;

// Grows the buffer so that extraBytes fit at position, by whole multiples of
// granularity; new bytes are zero.
void adjustWriteBuffer(std::uint32_t position, std::uint32_t extraBytes, Bytes& buffer, std::uint32_t granularity);

// Raw bytes and untagged length-prefixed strings, as the binary profile file
// lays them out; both advance position.
void writeBytes(std::uint32_t& position, Bytes& buffer, const void* bytes, std::uint32_t count);
void writeString(std::uint32_t& position, Bytes& buffer, const std::string& text);

template <class T>
void writeValue(std::uint32_t& position, Bytes& buffer, const T& value)
{
    writeBytes(position, buffer, &value, sizeof(T));
}

// Length of a string or a container as stored: 32 bits. Longer ones cannot be
// stored and are refused rather than cut.
std::uint32_t checkedLength(std::size_t length);
}
