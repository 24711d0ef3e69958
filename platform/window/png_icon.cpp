/*
 * Decodes an in-memory PNG with libpng's simplified API in two stages: the header gives the size,
 * then the pixels are read into a buffer made to fit.
 */
#include "platform/window/png_icon.h"

#include <png.h>

#include <cstring>

namespace Platform
{
bool decodePngRgba(const uint8_t* data, size_t size, std::vector<uint8_t>& rgba, uint32_t& width, uint32_t& height)
{
    rgba.clear();
    png_image image;
    std::memset(&image, 0, sizeof(image));
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_memory(&image, data, size) == 0)
        return false;
    // The header alone may claim any size: refuse before allocating.
    if (image.width > MaxIconSide || image.height > MaxIconSide)
    {
        png_image_free(&image);
        return false;
    }
    image.format = PNG_FORMAT_RGBA;
    // Four bytes per pixel, so 3 x 2 takes 24.
    rgba.resize(PNG_IMAGE_SIZE(image));
    if (png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr) == 0)
    {
        png_image_free(&image);
        rgba.clear();
        return false;
    }
    // Written only on success; a refusal leaves the caller's values untouched.
    width = image.width;
    height = image.height;
    return true;
}
}
