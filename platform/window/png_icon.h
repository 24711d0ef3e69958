#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Platform
{
// Decodes a PNG file held in memory into RGBA pixels, rows from the top.
// False when the bytes are not a PNG picture.
bool decodePngRgba(const uint8_t* data, size_t size, std::vector<uint8_t>& rgba, uint32_t& width, uint32_t& height);
}
