#pragma once

#include <cstdint>

// Pixel formats of texture frames. Bytes in memory are blue, green, red
// (and alpha or an ignored byte); the values index the device tables.
enum TextureFormat : std::int32_t
{
    TF_A8 = 0,
    TF_L8 = 1,
    TF_R8G8B8 = 2,
    TF_X8R8G8B8 = 3,
    TF_A8R8G8B8 = 4,
    TF_Unknown = 6,
};

enum TextureUsage : std::int32_t
{
    TU_Default = 0,
    TU_RenderTarget = 1,
    TU_Dynamic = 2,
};

// Bytes one pixel of the format takes in memory; 0 for TF_Unknown.
constexpr unsigned getPixelSize(TextureFormat format)
{
    switch (format)
    {
    case TF_A8:
    case TF_L8:
        return 1;
    case TF_R8G8B8:
        return 3;
    case TF_X8R8G8B8:
    case TF_A8R8G8B8:
        return 4;
    default:
        return 0;
    }
}
