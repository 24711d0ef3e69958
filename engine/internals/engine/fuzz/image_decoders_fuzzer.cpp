#include "engine/internals/engine/image_data.h"
#include "engine/internals/engine/image_loader.h"
#include "engine/internals/logger/global_config.h"

#include <cstddef>
#include <cstdint>

// Feeds the bytes to every decoder, and split in two to the JPEG decoder
// with its alpha companion.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool logging = [] {
        GlobalConfig::initialize(false, false);
        return true;
    }();
    (void)logging;

    {
        ImageData image;
        ImageLoader::loadPNG(data, size, image);
    }
    {
        ImageData image;
        ImageLoader::loadTGA(data, size, image);
    }
    {
        ImageData image;
        ImageLoader::loadJPEG(image, data, size);
    }
    {
        ImageData image;
        const std::size_t half = size / 2;
        ImageLoader::loadJPEGWithAlpha(image, data, half, data + half, size - half);
    }
    return 0;
}
