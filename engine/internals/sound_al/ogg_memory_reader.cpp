/*
 * Gives libvorbisfile a read position over a block of bytes that the reader neither copies nor
 * frees. The callbacks get the reader back as an untyped pointer, so the source handed to
 * ov_open_callbacks must be an OggMemoryReader that outlives the decoder.
 */
#include "engine/internals/sound_al/ogg_memory_reader.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

std::size_t OggMemoryReader::read(void* destination, std::size_t itemSize, std::size_t itemCount)
{
    const std::size_t left = size_ - position_;
    // Dividing avoids an overflowing product: with 10 bytes left, 5 items of 4 bytes give 4 > 10 /
    // 5, so all 10 are wanted.
    const std::size_t wanted = itemCount != 0 && itemSize > left / itemCount ? left : itemSize * itemCount;
    const std::size_t copied = std::min(wanted, left);
    std::memcpy(destination, data_ + position_, copied);
    position_ += copied;
    // Counts bytes where fread counts items; the two agree for items of one byte.
    return copied;
}

int OggMemoryReader::seek(ogg_int64_t offset, int origin)
{
    const ogg_int64_t size = ogg_int64_t(size_);
    ogg_int64_t target;
    switch (origin)
    {
    case SEEK_SET:
        // Exactly the size is refused from the start.
        if (offset < 0 || offset >= size)
            return -1;
        target = offset;
        break;
    case SEEK_CUR:
        target = ogg_int64_t(position_) + offset;
        if (target < 0 || target >= size)
            return -1;
        break;
    case SEEK_END:
        target = size + offset;
        // Offset 0 is allowed here, so of 100 bytes position 100 can be reached from the end but
        // not by the other two origins.
        if (offset > 0 || target < 0)
            return -1;
        break;
    default:
        return -1;
    }
    position_ = std::size_t(target);
    return 0;
}

ov_callbacks OggMemoryReader::callbacks()
{
    ov_callbacks callbacks;
    callbacks.read_func = [](void* destination, std::size_t itemSize, std::size_t itemCount, void* source) {
        return static_cast<OggMemoryReader*>(source)->read(destination, itemSize, itemCount);
    };
    callbacks.seek_func = [](void* source, ogg_int64_t offset, int origin) {
        return static_cast<OggMemoryReader*>(source)->seek(offset, origin);
    };
    callbacks.close_func = [](void* source) {
        static_cast<OggMemoryReader*>(source)->close();
        return 0;
    };
    callbacks.tell_func = [](void* source) { return static_cast<OggMemoryReader*>(source)->tell(); };
    return callbacks;
}
