#pragma once

#include "engine/internals/video/tests/theora_test_video.h"
#include "engine/internals/video/yuv_to_bgra.h"

#include <array>
#include <cstdint>

namespace TheoraTestVideo
{
// Red, green and blue the player's own converter makes of one video pixel.
inline std::array<int, 3> drawnColour(const Yuv& yuv)
{
    const std::uint8_t y[4] = {yuv[0], yuv[0], yuv[0], yuv[0]};
    const YuvFrame frame{2, 2, 2, 1, 1, 1, y, &yuv[1], &yuv[2]};
    std::uint8_t bgra[16];
    YuvToBgra::convert(frame, {0, 0, 2, 2}, YuvRange::Video, bgra);
    return {bgra[2], bgra[1], bgra[0]};
}
}
