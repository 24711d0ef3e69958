#pragma once

#include <cstdint>
#include <cstddef>
#include <string>

// Reads values out of a block of bytes it does not own. Every read is checked
// against what is left, so a damaged length never reads past the end nor
// allocates more than the block holds: the read throws SerializeUtils::Exception.
class ByteReader
{
public:
    ByteReader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    std::size_t position() const { return position_; }
    std::size_t size() const { return size_; }
    std::size_t bytesLeft() const { return size_ - position_; }

    void read(void* out, std::size_t count);
    void advance(std::size_t count);

    template <class T>
    T read()
    {
        T value;
        read(&value, sizeof(T));
        return value;
    }

    // An unsigned 32-bit byte count followed by that many bytes.
    std::string readString32();
    // count bytes as a string.
    std::string readString(std::size_t count);

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t position_ = 0;
};
