#pragma once

#include <cstdint>
#include <cstddef>
#include <cstring>
#include <string>

// Reads values out of a block of bytes it does not own. Every read is checked
// against what is left, so a damaged length never reads past the end nor
// allocates more than the block holds: the read throws SerializeUtils::Exception.
// A zero tail can follow the block: bytes that read as zero without being
// stored, so a block can stand for itself padded with zeros.
class ByteReader
{
public:
    ByteReader(const std::uint8_t* data, std::size_t size, std::size_t zeroTail = 0)
        : data_(data), size_(size), end_(size + zeroTail)
    {
    }

    std::size_t position() const { return position_; }
    std::size_t size() const { return end_; }
    std::size_t bytesLeft() const { return end_ - position_; }
    // The stored bytes from the position on; none in the zero tail.
    std::size_t storedBytesLeft() const { return position_ < size_ ? size_ - position_ : 0; }
    // The stored bytes from the position on.
    const std::uint8_t* current() const { return data_ + position_; }

    void read(void* out, std::size_t count)
    {
        if (position_ <= size_ && count <= size_ - position_)
        {
            if (count != 0)
                std::memcpy(out, data_ + position_, count);
            position_ += count;
            return;
        }
        readPastStoredBytes(out, count);
    }

    void advance(std::size_t count);

    template <class T>
    T read()
    {
        T value;
        if (position_ + sizeof(T) <= size_)
        {
            std::memcpy(&value, data_ + position_, sizeof(T));
            position_ += sizeof(T);
        }
        else
        {
            readPastStoredBytes(&value, sizeof(T));
        }
        return value;
    }

    // Two values in a row when both lie in the stored bytes; otherwise false,
    // and nothing is read.
    template <class A, class B>
    bool readStored(A& first, B& second)
    {
        if (position_ + sizeof(A) + sizeof(B) > size_)
            return false;
        std::memcpy(&first, data_ + position_, sizeof(A));
        std::memcpy(&second, data_ + position_ + sizeof(A), sizeof(B));
        position_ += sizeof(A) + sizeof(B);
        return true;
    }

    // An unsigned 32-bit byte count followed by that many bytes.
    std::string readString32();
    // count bytes as a string.
    std::string readString(std::size_t count);

private:
    // A read that reaches into the zero tail, or beyond the end.
    void readPastStoredBytes(void* out, std::size_t count);

    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t end_;
    std::size_t position_ = 0;
};
