#pragma once

#include <cstdint>

// One decoded 4:2:0 frame: its luma plane and the two chroma planes at half
// the size, each with its first row and the distance between rows (negative
// for a frame stored bottom up).
struct YuvFrame
{
    std::uint32_t yWidth = 0;
    std::uint32_t yHeight = 0;
    std::int32_t yStride = 0;
    std::uint32_t uvWidth = 0;
    std::uint32_t uvHeight = 0;
    std::int32_t uvStride = 0;
    const std::uint8_t* y = nullptr;
    const std::uint8_t* u = nullptr;
    const std::uint8_t* v = nullptr;
};

// The part of the frame that is shown.
struct PictureRect
{
    std::uint32_t x = 0;
    std::uint32_t y = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

// How the samples span their bytes. Video range has black at luma 16 and
// white at 235, chroma within 16..240, and is stretched to 0..255; full range
// uses every byte as it is.
enum class YuvRange
{
    Video,
    Full
};

// Converts the picture of a 4:2:0 frame to rows of blue, green, red and
// alpha bytes (width × 4 bytes a row, packed), alpha always 255. Pixels
// share the chroma of their 2 by 2 block in the whole frame, so a picture at
// odd offsets keeps its colours. Integer arithmetic throughout.
class YuvToBgra
{
public:
    // False, and nothing written, when the picture does not lie inside the frame.
    static bool convert(const YuvFrame& frame, const PictureRect& picture, YuvRange range, std::uint8_t* destination);
};
