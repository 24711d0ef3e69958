/*
 * Compares two pictures channel by channel and moves pictures to and from PNG files with libpng's
 * simplified API. In memory a pixel is four bytes, blue, green, red and alpha, in rows without
 * padding. Alpha takes no part in the comparison and is dropped on saving.
 */
#include "game/testing/player/picture.h"

#include <png.h>

#include <algorithm>
#include <cstdlib>

namespace Player
{
namespace
{
constexpr std::size_t bytesPerPixel = 4;
constexpr int channelsCompared = 3; // blue, green, red
// Small differences are hard to see on black; four times shows them.
constexpr int differenceScale = 4;
} // namespace

Comparison compare(const Picture& reference, const Picture& frame, const Tolerance& tolerance)
{
    Comparison result;
    // Pictures of different size are not compared: the result goes back as constructed, without a
    // difference picture.
    if (reference.width != frame.width || reference.height != frame.height)
        return result;
    // Widened before multiplying, so the product is computed in size_t.
    const std::size_t pixelCount = std::size_t{frame.width} * frame.height;
    result.difference = {frame.width, frame.height, std::vector<uint8_t>(pixelCount * bytesPerPixel)};
    for (std::size_t pixel = 0; pixel < pixelCount; ++pixel)
    {
        const std::size_t at = pixel * bytesPerPixel;
        int differences[channelsCompared];
        bool beyond = false;
        for (int c = 0; c < channelsCompared; ++c)
        {
            differences[c] = std::abs(int{reference.pixels[at + c]} - int{frame.pixels[at + c]});
            result.largestDifference = std::max(result.largestDifference, differences[c]);
            // A difference equal to the tolerance still passes.
            beyond = beyond || differences[c] > tolerance.channel;
        }
        if (beyond)
        {
            // Counted once per pixel, however many channels are beyond.
            ++result.pixelsBeyond;
            for (int c = 0; c < channelsCompared; ++c)
                result.difference.pixels[at + c] =
                    static_cast<uint8_t>(std::min(255, differences[c] * differenceScale));
        }
        // Pixels within the tolerance keep the buffer's zeros and so show as opaque black.
        result.difference.pixels[at + 3] = 255;
    }
    // A share of 0.01 lets 10 of 1000 pixels differ; a share of 0 lets none.
    result.matches = static_cast<double>(result.pixelsBeyond) <= tolerance.share * static_cast<double>(pixelCount);
    return result;
}

bool savePng(const Picture& picture, const std::filesystem::path& file)
{
    const std::size_t pixelCount = std::size_t{picture.width} * picture.height;
    std::vector<uint8_t> opaque(pixelCount * 3);
    for (std::size_t pixel = 0; pixel < pixelCount; ++pixel)
        std::copy_n(&picture.pixels[pixel * bytesPerPixel], 3, &opaque[pixel * 3]);

    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = picture.width;
    image.height = picture.height;
    image.format = PNG_FORMAT_BGR;
    // A row stride of 0 tells libpng that the rows are tightly packed.
    const bool written = png_image_write_to_file(&image, file.c_str(), 0, opaque.data(), 0, nullptr) != 0;
    png_image_free(&image);
    return written;
}

std::optional<Picture> loadPng(const std::filesystem::path& file)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&image, file.c_str()) == 0)
        return std::nullopt;
    // Whatever the file holds is turned into the frame's layout, opaque where it has no alpha.
    image.format = PNG_FORMAT_BGRA;
    // The format has to be set before this line, as PNG_IMAGE_SIZE works out the bytes from it.
    Picture picture{image.width, image.height, std::vector<uint8_t>(PNG_IMAGE_SIZE(image))};
    const bool read = png_image_finish_read(&image, nullptr, picture.pixels.data(), 0, nullptr) != 0;
    png_image_free(&image);
    if (!read)
        return std::nullopt;
    return picture;
}
} // namespace Player
