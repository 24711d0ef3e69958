/*
 * Turns the shown part of a 4:2:0 frame into packed 32-bit pixels. YuvToBgra::convert checks that
 * the picture lies inside the planes and picks the arithmetic for the sample range once, as a
 * template argument, so the pixel loops carry no test for it. convertRows then computes the chroma
 * terms once per 2 by 2 block and row, and adds them to the luma of one or two pixels. The results
 * pass through a clamp table into a single four-byte store.
 */
#include "engine/internals/video/yuv_to_bgra.h"

#include <algorithm>
#include <cstring>

namespace
{

// Luma plus a chroma term lies within -278..534; a table clamps it without branches.
constexpr int ClampOffset = 288;

struct ClampTable
{
    // Index 0 stands for -288, so -20 is found at index 268 and gives 0, and 300 at index 588
    // gives 255.
    std::uint8_t values[ClampOffset + 256 + 288];

    constexpr ClampTable() : values()
    {
        for (int i = 0; i < int(sizeof values); ++i)
            values[i] = std::uint8_t(std::clamp(i - ClampOffset, 0, 255));
    }
};

constexpr ClampTable clampTable;

// The value must lie within -288..543, the span of the table; the index is not checked.
inline std::uint8_t clamp255(int value)
{
    return clampTable.values[value + ClampOffset];
}

// One store a pixel: byte stores of its parts stall on partial registers.
inline void store(int blue, int green, int red, std::uint8_t* pixel)
{
    // Blue sits in the lowest byte, which a little-endian machine writes first.
    const std::uint32_t bgra = std::uint32_t(clamp255(blue)) | std::uint32_t(clamp255(green)) << 8 |
                               std::uint32_t(clamp255(red)) << 16 | 0xFF000000u;
    // memcpy makes no demand on the alignment of pixel.
    std::memcpy(pixel, &bgra, 4);
}

// The chroma terms of one 2 by 2 block of full range, U and V as offsets from 128.
struct FullRangeChroma
{
    int blue;
    // Held as a positive share to take away: write subtracts green and adds the other two.
    int green;
    int red;

    FullRangeChroma(int u, int v) : blue((222 * u) / 128), green((43 * u + 89 * v) / 128), red((175 * v) / 128) {}

    void write(int luma, std::uint8_t* pixel) const { store(luma + blue, luma - green, luma + red, pixel); }
};

// The same of video range, in 1/256: luma scaled by 255/219, chroma by 255/224
// before the same colour matrix.
struct VideoRangeChroma
{
    int blue;
    int green;
    int red;

    VideoRangeChroma(int u, int v) : blue(516 * u), green(100 * u + 208 * v), red(409 * v) {}

    void write(int luma, std::uint8_t* pixel) const
    {
        // The 128 rounds to nearest before the shift by 8. With neutral chroma, luma 16 gives 128
        // >> 8 = 0 and luma 235 gives 65390 >> 8 = 255.
        const int scaled = 298 * (luma - 16) + 128;
        store((scaled + blue) >> 8, (scaled - green) >> 8, (scaled + red) >> 8, pixel);
    }
};

template <class Chroma>
void convertRows(const YuvFrame& frame, const PictureRect& picture, std::uint8_t* destination)
{
    const std::uint64_t right = std::uint64_t(picture.x) + picture.width;
    const std::uint64_t bottom = std::uint64_t(picture.y) + picture.height;
    std::uint8_t* out = destination;
    for (std::uint32_t row = picture.y; row < bottom; ++row)
    {
        // The signed offset lets a negative stride walk backwards through memory.
        const std::uint8_t* y = frame.y + std::ptrdiff_t(row) * frame.yStride;
        const std::uint8_t* u = frame.u + std::ptrdiff_t(row / 2) * frame.uvStride;
        const std::uint8_t* v = frame.v + std::ptrdiff_t(row / 2) * frame.uvStride;
        std::uint32_t column = picture.x;
        // An odd first column is the right half of its block and goes alone, so that the loop
        // below starts on a block. Columns 3..6 run as 3, then 4 and 5 together, then 6.
        if (column % 2 == 1)
        {
            Chroma(u[column / 2] - 128, v[column / 2] - 128).write(y[column], out);
            out += 4;
            ++column;
        }
        for (; column + 1 < right; column += 2)
        {
            const Chroma chroma(u[column / 2] - 128, v[column / 2] - 128);
            chroma.write(y[column], out);
            chroma.write(y[column + 1], out + 4);
            out += 8;
        }
        if (column < right)
        {
            Chroma(u[column / 2] - 128, v[column / 2] - 128).write(y[column], out);
            out += 4;
        }
    }
}

} // namespace

bool YuvToBgra::convert(const YuvFrame& frame, const PictureRect& picture, YuvRange range, std::uint8_t* destination)
{
    // An empty picture succeeds before the planes are looked at, even if they are null.
    if (picture.width == 0 || picture.height == 0)
        return true;
    const std::uint64_t right = std::uint64_t(picture.x) + picture.width;
    const std::uint64_t bottom = std::uint64_t(picture.y) + picture.height;
    // Chroma sizes round up: a right edge of 7 needs 4 chroma columns. The size of destination is
    // not known here, so the caller must provide width × height × 4 bytes.
    if (!frame.y || !frame.u || !frame.v || right > frame.yWidth || bottom > frame.yHeight ||
        (right + 1) / 2 > frame.uvWidth || (bottom + 1) / 2 > frame.uvHeight)
        return false;
    if (range == YuvRange::Video)
        convertRows<VideoRangeChroma>(frame, picture, destination);
    else
        convertRows<FullRangeChroma>(frame, picture, destination);
    return true;
}
