#pragma once

#include <cstddef>
#include <cstdint>

// Bytes held in memory read like a file.
struct MemoryStream
{
    std::int64_t position = 0;
    const std::uint8_t* data = nullptr;
    std::int64_t size = 0;
};

// Copies up to elementSize * count bytes, advances and returns the bytes copied (0 at the end).
std::size_t memoryStreamRead(void* destination, std::size_t elementSize, std::size_t count, MemoryStream& stream);

// Mode 0 seeks from the position, 2 from the end, any other from the start.
// The position is kept inside the data; returns the unclamped target.
std::int64_t memoryStreamSeek(int mode, MemoryStream& stream, std::int64_t offset);
