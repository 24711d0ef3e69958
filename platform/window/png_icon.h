#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Platform
{
// The engine refuses pictures larger than this on either side.
constexpr uint32_t MaxIconSide = 16384;

// Decodes a PNG file held in memory into RGBA pixels, rows from the top.
// False, with rgba empty, when the bytes are not a PNG picture or the picture
// is larger than MaxIconSide on a side; its size is checked before the
// pixels are allocated.
bool decodePngRgba(const uint8_t* data, size_t size, std::vector<uint8_t>& rgba, uint32_t& width, uint32_t& height);
}
