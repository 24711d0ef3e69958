#include "serialize/byte_reader.h"

#include "serialize/serialize_utils.h"

#include <cstring>

void ByteReader::read(void* out, std::size_t count)
{
    if (count > bytesLeft())
        throw SerializeUtils::Exception();
    if (count != 0)
        std::memcpy(out, data_ + position_, count);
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
    std::string text(reinterpret_cast<const char*>(data_ + position_), count);
    position_ += count;
    return text;
}
