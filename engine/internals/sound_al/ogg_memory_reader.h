#pragma once

#include <vorbis/vorbisfile.h>

#include <cstddef>
#include <cstdint>

// vorbisfile callbacks over bytes held in memory. A seek that would leave
// the data fails and leaves the position where it was.
class OggMemoryReader
{
public:
    OggMemoryReader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    std::size_t read(void* destination, std::size_t itemSize, std::size_t itemCount);
    int seek(ogg_int64_t offset, int origin);
    void close() { position_ = 0; }
    long tell() const { return long(position_); }

    static ov_callbacks callbacks();

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t position_ = 0;
};
