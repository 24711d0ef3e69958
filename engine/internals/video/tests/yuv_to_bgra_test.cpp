#include "engine/internals/video/yuv_to_bgra.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

namespace
{

// A frame of one colour per 2 by 2 block in a plane set of its own.
struct Planes
{
    std::uint32_t width;
    std::uint32_t height;
    std::vector<std::uint8_t> y, u, v;

    Planes(std::uint32_t w, std::uint32_t h)
        : width(w), height(h), y(std::size_t(w) * h), u(std::size_t(w) * h / 4, 128), v(std::size_t(w) * h / 4, 128)
    {
    }

    YuvFrame frame() const
    {
        return {width,    height,  std::int32_t(width), width / 2, height / 2, std::int32_t(width / 2), y.data(),
                u.data(), v.data()};
    }
};

std::array<int, 3> bgrOf(const std::vector<std::uint8_t>& out, std::size_t pixel)
{
    return {out[pixel * 4], out[pixel * 4 + 1], out[pixel * 4 + 2]};
}

// The four pixels of a 2 by 2 frame of one colour, converted in the range.
std::vector<std::uint8_t> convertedBlock(int y, int u, int v, YuvRange range)
{
    Planes planes(2, 2);
    std::fill(planes.y.begin(), planes.y.end(), std::uint8_t(y));
    planes.u[0] = std::uint8_t(u);
    planes.v[0] = std::uint8_t(v);
    std::vector<std::uint8_t> out(std::size_t(2) * 2 * 4, 0x77);
    EXPECT_TRUE(YuvToBgra::convert(planes.frame(), {0, 0, 2, 2}, range, out.data()));
    return out;
}

} // namespace

TEST(YuvToBgraTest, ConvertsFullRangeWithTruncatedIntegerTermsAndClamps)
{
    struct Case
    {
        int y, u, v;
        std::array<int, 3> bgr;
    };
    // c = 222U/128, d = (43U + 89V)/128, e = 175V/128 with U, V offsets from 128.
    const Case cases[] = {
        {100, 128, 128, {100, 100, 100}}, {255, 255, 128, {255, 255 - 42, 255}}, // blue clamps; d = 43*127/128 = 42
        {0, 0, 0, {0, 132, 0}},                                                  // c = -222, d = -132, e = -175
        {128, 129, 127, {129, 128, 127}},                                        // c = 1, d = (43 - 89)/128 = 0, e = -1
        {60, 140, 100, {80, 75, 22}}, // c = 20, d = (516 - 2492)/128 = -15, e = -38
    };
    for (const Case& c : cases)
    {
        const std::vector<std::uint8_t> out = convertedBlock(c.y, c.u, c.v, YuvRange::Full);
        for (std::size_t pixel = 0; pixel < 4; ++pixel)
        {
            EXPECT_EQ(bgrOf(out, pixel), c.bgr) << "Y " << c.y << " U " << c.u << " V " << c.v;
            EXPECT_EQ(out[pixel * 4 + 3], 255) << "opaque";
        }
    }
}

// Video range: luma 16..235 and chroma 16..240 stretched to 0..255, in 1/256
// with rounding: (298 (Y - 16) + 516 U + 128) >> 8 blue, (298 (Y - 16) - 100 U
// - 208 V + 128) >> 8 green, (298 (Y - 16) + 409 V + 128) >> 8 red.
TEST(YuvToBgraTest, StretchesVideoRangeToFullBytes)
{
    struct Case
    {
        int y, u, v;
        std::array<int, 3> bgr;
    };
    const Case cases[] = {
        {235, 128, 128, {255, 255, 255}}, // white
        {16, 128, 128, {0, 0, 0}},        // black
        {126, 128, 128, {128, 128, 128}}, // 298 * 110 / 256 = 128.05
        {0, 128, 128, {0, 0, 0}},         // below black
        {255, 128, 128, {255, 255, 255}}, // above white
        {82, 90, 240, {0, 0, 255}},       // the encoder's pure red
        {145, 54, 34, {0, 255, 0}},       // and pure green, within a step
        {41, 240, 110, {255, 0, 0}},      // and pure blue, within a step
    };
    for (const Case& c : cases)
    {
        const std::vector<std::uint8_t> out = convertedBlock(c.y, c.u, c.v, YuvRange::Video);
        for (std::size_t pixel = 0; pixel < 4; ++pixel)
        {
            const std::array<int, 3> bgr = bgrOf(out, pixel);
            for (int channel = 0; channel < 3; ++channel)
                EXPECT_NEAR(bgr[channel], c.bgr[channel], 2) << "Y " << c.y << " U " << c.u << " V " << c.v;
            EXPECT_EQ(out[pixel * 4 + 3], 255) << "opaque";
        }
    }
}

// The picture is cut from the frame at its offsets; pixels keep the chroma of
// their block in the frame, also at odd offsets and sizes.
TEST(YuvToBgraTest, ConvertsOnlyThePictureAtItsOffsets)
{
    Planes planes(8, 6);
    for (std::uint32_t row = 0; row < 6; ++row)
        for (std::uint32_t column = 0; column < 8; ++column)
            planes.y[row * 8 + column] = std::uint8_t(10 * row + column);
    for (std::size_t i = 0; i < planes.u.size(); ++i)
        planes.u[i] = std::uint8_t(128 + 8 * i); // a different blue term per block

    for (const PictureRect picture : {PictureRect{2, 2, 4, 2}, PictureRect{1, 1, 5, 3}, PictureRect{0, 0, 8, 6}})
    {
        std::vector<std::uint8_t> out(std::size_t(picture.width) * picture.height * 4);
        ASSERT_TRUE(YuvToBgra::convert(planes.frame(), picture, YuvRange::Full, out.data()));
        for (std::uint32_t row = 0; row < picture.height; ++row)
            for (std::uint32_t column = 0; column < picture.width; ++column)
            {
                const std::uint32_t fx = picture.x + column, fy = picture.y + row;
                const int luma = int(10 * fy + fx);
                const int u = int(8 * ((fy / 2) * 4 + fx / 2));
                const int blue = std::min(255, luma + 222 * u / 128);
                const int green = std::max(0, luma - 43 * u / 128);
                const std::array<int, 3> expected{blue, green, luma};
                EXPECT_EQ(bgrOf(out, row * picture.width + column), expected)
                    << "picture at " << picture.x << "," << picture.y << " pixel " << column << "," << row;
            }
    }
}

TEST(YuvToBgraTest, RefusesAPictureOutsideTheFrame)
{
    Planes planes(8, 6);
    std::vector<std::uint8_t> out(std::size_t(16) * 16 * 4, 0x55);
    for (const PictureRect picture :
         {PictureRect{1, 0, 8, 6}, PictureRect{0, 1, 8, 6}, PictureRect{0, 0, 9, 2}, PictureRect{0xFFFFFFFFu, 0, 2, 2}})
        EXPECT_FALSE(YuvToBgra::convert(planes.frame(), picture, YuvRange::Full, out.data()));

    YuvFrame narrowChroma = planes.frame();
    narrowChroma.uvWidth = 3;
    EXPECT_FALSE(YuvToBgra::convert(narrowChroma, {0, 0, 8, 6}, YuvRange::Full, out.data()));
    EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](std::uint8_t b) { return b == 0x55; }));
}
