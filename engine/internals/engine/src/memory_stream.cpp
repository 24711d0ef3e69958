/*
 * Reads and seeks over a block of memory. Both functions share the stream's position, and seeking
 * clamps it to between 0 and the size.
 */
#include "engine/internals/engine/memory_stream.h"

#include <algorithm>
#include <cstring>

std::size_t memoryStreamRead(void* destination, std::size_t elementSize, std::size_t count, MemoryStream& stream)
{
    const std::uint64_t available = std::uint64_t(stream.size - stream.position);
    std::uint64_t wanted = std::uint64_t(elementSize) * count;
    if (count != 0 && wanted / count != elementSize)
        wanted = available; // the product overflowed: take what is there
    const std::size_t copied = std::size_t(std::min(wanted, available));
    if (copied != 0)
        std::memcpy(destination, stream.data + stream.position, copied);
    stream.position += std::int64_t(copied);
    return copied;
}

std::int64_t memoryStreamSeek(int mode, MemoryStream& stream, std::int64_t offset)
{
    // Mode 0 counts from the current position, mode 2 from the end, other values from the start.
    const std::int64_t base = mode == 0 ? stream.position : mode == 2 ? stream.size : 0;
    const std::int64_t target = base + offset;
    stream.position = std::clamp<std::int64_t>(target, 0, stream.size);
    // With size 10, a target of 12 leaves the position at 10 but returns 12.
    return target;
}
