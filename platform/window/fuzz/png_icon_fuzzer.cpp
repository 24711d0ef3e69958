#include "platform/window/png_icon.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// The window icon is read from the game's data folder.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::vector<std::uint8_t> rgba;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    Platform::decodePngRgba(data, size, rgba, width, height);
    return 0;
}
