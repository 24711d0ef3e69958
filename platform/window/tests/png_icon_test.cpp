/*
 * Checks the PNG decoder against files that libpng's own writer makes in memory. Each test fills a
 * picture with a known byte pattern, encodes it and hands the result, whole or damaged, to the
 * decoder. Together they cover an exact round trip, the size limit on both sides and the refusal
 * of bad bytes.
 */
#include "platform/window/png_icon.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstring>
#include <vector>

namespace Platform
{
namespace
{
std::vector<uint8_t> encodePng(const std::vector<uint8_t>& rgba, uint32_t width, uint32_t height)
{
    png_image image;
    std::memset(&image, 0, sizeof(image));
    image.version = PNG_IMAGE_VERSION;
    image.width = width;
    image.height = height;
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    // This first pass writes no file: it only stores the needed byte count in size, which the
    // buffer is then made from.
    EXPECT_NE(png_image_write_get_memory_size(image, size, 0, rgba.data(), 0, nullptr), 0) << image.message;
    std::vector<uint8_t> png(size);
    EXPECT_NE(png_image_write_to_memory(&image, png.data(), &size, 0, rgba.data(), 0, nullptr), 0) << image.message;
    png.resize(size);
    return png;
}

std::vector<uint8_t> pattern(uint32_t width, uint32_t height)
{
    std::vector<uint8_t> rgba(static_cast<size_t>(width) * height * 4);
    // The i / 5 term keeps the bytes from repeating every 256: byte 256 is 51, where i * 7 alone
    // would give 0 again.
    for (size_t i = 0; i < rgba.size(); ++i)
        rgba[i] = static_cast<uint8_t>(i * 7 + i / 5);
    return rgba;
}

TEST(PngIconTest, PixelsComeBackAsTheyWereWritten)
{
    const std::vector<uint8_t> rgba = pattern(3, 2);
    const std::vector<uint8_t> png = encodePng(rgba, 3, 2);
    std::vector<uint8_t> decoded;
    uint32_t width = 0;
    uint32_t height = 0;
    ASSERT_TRUE(decodePngRgba(png.data(), png.size(), decoded, width, height));
    EXPECT_EQ(width, 3u);
    EXPECT_EQ(height, 2u);
    EXPECT_EQ(decoded, rgba);
}

// The header's size is checked before the pixels are allocated, against the
// limit the engine keeps for every picture.
TEST(PngIconTest, PicturesLargerThanTheEngineTakesAreRefused)
{
    struct Case
    {
        uint32_t width;
        uint32_t height;
        bool accepted;
    };
    // Each side is tried at the limit and one past it, with the other side at 1 to keep buffers
    // small: 16384 x 1 takes 65536 bytes.
    const Case cases[] = {
        {MaxIconSide, 1, true},
        {1, MaxIconSide, true},
        {MaxIconSide + 1, 1, false},
        {1, MaxIconSide + 1, false},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(testing::Message() << test.width << " x " << test.height);
        const std::vector<uint8_t> png = encodePng(pattern(test.width, test.height), test.width, test.height);
        std::vector<uint8_t> decoded;
        uint32_t width = 0;
        uint32_t height = 0;
        EXPECT_EQ(decodePngRgba(png.data(), png.size(), decoded, width, height), test.accepted);
        EXPECT_EQ(decoded.size(), test.accepted ? size_t(test.width) * test.height * 4 : 0u);
    }
}

TEST(PngIconTest, DamagedFilesAreRefused)
{
    const std::vector<uint8_t> png = encodePng(pattern(16, 16), 16, 16);
    const std::vector<uint8_t> truncated(png.begin(), png.begin() + static_cast<std::ptrdiff_t>(png.size() / 2));
    // Unlike the truncated file, this one fails at the signature.
    const std::vector<uint8_t> notPng = {'G', 'I', 'F', '8', '9', 'a', 0, 0};
    for (const std::vector<uint8_t>* bytes : {&truncated, &notPng})
    {
        // Starts with five bytes, so the empty check shows that the decoder cleared them.
        std::vector<uint8_t> decoded(5, 1);
        uint32_t width = 0;
        uint32_t height = 0;
        EXPECT_FALSE(decodePngRgba(bytes->data(), bytes->size(), decoded, width, height));
        EXPECT_TRUE(decoded.empty());
    }
}
}
}
