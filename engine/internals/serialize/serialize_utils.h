#pragma once

#include "engine/internals/tinyxml_ext/tinyxml_ext_exceptions.h"

#include <bit>
#include <cstddef>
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

// The tag of each value type that is stored as a fixed number of bytes
// after its tag (bool aside: any non-zero byte reads as true).
template <class T>
struct TagOf;
template <>
struct TagOf<std::uint8_t>
{
    static constexpr Tag value = Tag::Uint8;
};
template <>
struct TagOf<std::int8_t>
{
    static constexpr Tag value = Tag::Int8;
};
template <>
struct TagOf<std::uint16_t>
{
    static constexpr Tag value = Tag::Uint16;
};
template <>
struct TagOf<std::int16_t>
{
    static constexpr Tag value = Tag::Int16;
};
template <>
struct TagOf<std::uint32_t>
{
    static constexpr Tag value = Tag::Uint32;
};
template <>
struct TagOf<std::int32_t>
{
    static constexpr Tag value = Tag::Int32;
};
template <>
struct TagOf<std::uint64_t>
{
    static constexpr Tag value = Tag::Uint64;
};
template <>
struct TagOf<std::int64_t>
{
    static constexpr Tag value = Tag::Int64;
};
template <>
struct TagOf<float>
{
    static constexpr Tag value = Tag::Float;
};
template <>
struct TagOf<double>
{
    static constexpr Tag value = Tag::Double;
};

// Calls visit.template operator()<N>() with N the value size when it is one
// of the sizes above (1, 2, 4 or 8); false, without calling it, otherwise.
template <class Visit>
bool visitValueSize(std::size_t size, Visit&& visit)
{
    switch (size)
    {
    case 1:
        visit.template operator()<1>();
        return true;
    case 2:
        visit.template operator()<2>();
        return true;
    case 4:
        visit.template operator()<4>();
        return true;
    case 8:
        visit.template operator()<8>();
        return true;
    default:
        return false;
    }
}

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
