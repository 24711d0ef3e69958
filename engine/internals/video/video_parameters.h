#pragma once

#include <cstdint>

// The picture size of a registered video, in pixels.
struct VideoParameters
{
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};
