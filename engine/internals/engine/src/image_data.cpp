/*
 * Takes on a new size and format and replaces the pixel buffer with an uninitialised one to match.
 */
#include "engine/internals/engine/image_data.h"

void ImageData::allocate(std::uint32_t newWidth, std::uint32_t newHeight, TextureFormat newFormat)
{
    width = newWidth;
    height = newHeight;
    format = newFormat;
    dataSize = newWidth * newHeight * getPixelSize(newFormat);
    data.reset(new std::uint8_t[dataSize]);
}
