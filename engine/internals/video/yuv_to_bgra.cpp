#include "video/yuv_to_bgra.h"

#include <algorithm>
#include <cstring>

namespace
{

// Luma plus a chroma term lies within -278..533; a table clamps it without branches.
constexpr int ClampOffset = 288;

struct ClampTable
{
    std::uint8_t values[ClampOffset + 256 + 288];

    constexpr ClampTable() : values()
    {
        for (int i = 0; i < int(sizeof values); ++i)
            values[i] = std::uint8_t(std::clamp(i - ClampOffset, 0, 255));
    }
};

constexpr ClampTable clampTable;

inline std::uint8_t clamp255(int value)
{
    return clampTable.values[value + ClampOffset];
}

// The chroma terms of one 2 by 2 block, U and V as offsets from 128.
struct Chroma
{
    int blue;
    int green;
    int red;

    Chroma(int u, int v) : blue((222 * u) / 128), green((43 * u + 89 * v) / 128), red((175 * v) / 128) {}

    // One store a pixel: byte stores of its parts stall on partial registers.
    void write(int luma, std::uint8_t* pixel) const
    {
        const std::uint32_t bgra = std::uint32_t(clamp255(luma + blue)) |
                                   std::uint32_t(clamp255(luma - green)) << 8 |
                                   std::uint32_t(clamp255(luma + red)) << 16 | 0xFF000000u;
        std::memcpy(pixel, &bgra, 4);
    }
};

} // namespace

bool YuvToBgra::convert(const YuvFrame& frame, const PictureRect& picture, std::uint8_t* destination)
{
    if (picture.width == 0 || picture.height == 0)
        return true;
    const std::uint64_t right = std::uint64_t(picture.x) + picture.width;
    const std::uint64_t bottom = std::uint64_t(picture.y) + picture.height;
    if (!frame.y || !frame.u || !frame.v || right > frame.yWidth || bottom > frame.yHeight ||
        (right + 1) / 2 > frame.uvWidth || (bottom + 1) / 2 > frame.uvHeight)
        return false;

    std::uint8_t* out = destination;
    for (std::uint32_t row = picture.y; row < bottom; ++row)
    {
        const std::uint8_t* y = frame.y + std::ptrdiff_t(row) * frame.yStride;
        const std::uint8_t* u = frame.u + std::ptrdiff_t(row / 2) * frame.uvStride;
        const std::uint8_t* v = frame.v + std::ptrdiff_t(row / 2) * frame.uvStride;
        std::uint32_t column = picture.x;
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
    return true;
}
