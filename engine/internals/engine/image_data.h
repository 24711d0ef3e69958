#pragma once

#include "engine/internals/engine/texture_format.h"

#include <cstdint>
#include <memory>

// A decoded picture: rows from the top without padding, bytes in the order
// of its format.
struct ImageData
{
    std::unique_ptr<std::uint8_t[]> data;
    std::uint32_t dataSize = 0;
    TextureFormat format = TF_Unknown;
    std::uint32_t width = 0;
    std::uint32_t height = 0;

    // Replaces the pixels with a new, uninitialised buffer of the given size.
    void allocate(std::uint32_t width, std::uint32_t height, TextureFormat format);
};
