/*
 * Appends raw values and length-prefixed strings to a byte buffer that grows in blocks. The
 * writers get room from adjustWriteBuffer, copy, and advance position. The end of the data is
 * therefore position and not the buffer's size, which may include zero padding.
 */
#include "engine/internals/serialize/serialize_utils.h"

#include "engine/internals/logger/logger.h"

#include <cstring>
#include <limits>

namespace SerializeUtils
{
void adjustWriteBuffer(std::uint32_t position, std::uint32_t extraBytes, Bytes& buffer, std::uint32_t granularity)
{
    // Added in 64 bits, since the sum could wrap in 32.
    const std::uint64_t needed = std::uint64_t(position) + extraBytes;
    if (needed <= buffer.size())
        return;
    if (needed > std::numeric_limits<std::uint32_t>::max())
    {
        ORB_LOG_ERROR("Serialize: %llu bytes are more than an archive can hold", (unsigned long long)needed);
        throw Exception();
    }
    std::uint64_t missing = needed - buffer.size();
    // Rounds up to whole blocks: with 1024 bytes held and 1030 needed, the missing 6 become 1024.
    // granularity must not be zero.
    missing = (missing + granularity - 1) / granularity * granularity;
    ORB_CHECK(missing % granularity == 0);
    buffer.resize(buffer.size() + missing, 0);
}

void writeBytes(std::uint32_t& position, Bytes& buffer, const void* bytes, std::uint32_t count)
{
    // An empty source may have a null pointer, which must not reach memcpy.
    if (count == 0)
        return;
    adjustWriteBuffer(position, count, buffer, 1024);
    std::memcpy(buffer.data() + position, bytes, count);
    position += count;
}

void writeString(std::uint32_t& position, Bytes& buffer, const std::string& text)
{
    // Four bytes of length, then the text without a terminator: "abc" takes 7 bytes.
    const std::uint32_t length = checkedLength(text.size());
    writeValue(position, buffer, length);
    writeBytes(position, buffer, text.data(), length);
}

std::uint32_t checkedLength(std::size_t length)
{
    if (length > std::numeric_limits<std::int32_t>::max())
    {
        ORB_LOG_ERROR("Serialize: a length of %zu is too long to store", length);
        throw Exception();
    }
    return static_cast<std::uint32_t>(length);
}
}
