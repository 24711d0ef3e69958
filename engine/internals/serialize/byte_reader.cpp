/*
 * Holds the reads that can reach into the zero tail, and the string reads. Each compares count
 * with bytesLeft() before it copies, allocates or moves, so a refused call leaves position_ alone;
 * readString32 has by then consumed its length.
 */
#include "engine/internals/serialize/byte_reader.h"

#include "engine/internals/serialize/serialize_utils.h"

#include <algorithm>

void ByteReader::readPastStoredBytes(void* out, std::size_t count)
{
    if (count > bytesLeft())
        throw SerializeUtils::Exception();
    // With 10 stored bytes, position 8 and count 4, two bytes are copied and two zeroed.
    const std::size_t stored = position_ < size_ ? std::min(count, size_ - position_) : 0;
    if (stored != 0)
        std::memcpy(out, data_ + position_, stored);
    std::memset(static_cast<std::uint8_t*>(out) + stored, 0, count - stored);
    position_ += count;
}

void ByteReader::advance(std::size_t count)
{
    if (count > bytesLeft())
        throw SerializeUtils::Exception();
    position_ += count;
}

std::string ByteReader::readString32()
{
    return readString(read<std::uint32_t>());
}

std::string ByteReader::readString(std::size_t count)
{
    if (count > bytesLeft())
        throw SerializeUtils::Exception();
    // Wholly stored text is built directly, without zeroing it first.
    if (position_ <= size_ && count <= size_ - position_)
    {
        std::string text(reinterpret_cast<const char*>(data_ + position_), count);
        position_ += count;
        return text;
    }
    std::string text(count, '\0');
    const std::size_t stored = position_ < size_ ? std::min(count, size_ - position_) : 0;
    if (stored != 0)
        std::memcpy(text.data(), data_ + position_, stored);
    position_ += count;
    return text;
}
