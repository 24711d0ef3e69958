#pragma once

#include "engine/internals/engine/image_data.h"
#include "engine/internals/engine/texture_format.h"

#include <cstddef>
#include <cstdint>

// Decodes whole image files held in memory into the engine's pixel layout
// (rows from the top, blue, green, red and alpha). Keeps no state of its own,
// so loader threads decode at once. A false result leaves `image` unusable.
class ImageLoader
{
public:
    // Pictures wider or taller than any texture the device can hold are
    // rejected before their pixels are allocated.
    static constexpr std::uint32_t MaxPictureSide = 16384;

    // The decoders' messages are logged under fileName.
    static bool loadPNG(const std::uint8_t* fileData, std::size_t fileSize, ImageData& image,
                        const char* fileName = "PNG in memory");
    static bool loadTGA(const std::uint8_t* fileData, std::size_t fileSize, ImageData& image,
                        const char* fileName = "TGA in memory");
    static bool loadJPEG(ImageData& image, const std::uint8_t* fileData, std::size_t fileSize);
    // The alpha picture's first component becomes the alpha of the colour picture.
    static bool loadJPEGWithAlpha(ImageData& image, const std::uint8_t* colourData, std::size_t colourSize,
                                  const std::uint8_t* alphaData, std::size_t alphaSize);
};

// Exchanges the first and third byte of each of the width * height pixels.
void flipChannels(TextureFormat format, std::uint32_t width, std::uint8_t* image, std::uint32_t height);
