#include "engine/internals/math/vector4.h"

#include "engine/internals/logger/logger.h"

namespace
{
// Rounds half away from zero and limits to a byte. A negative channel gives
// 255 as the unsigned limit always did, but is decided before any conversion:
// a negative or out-of-range float converted to an unsigned integer is
// undefined. NaN gives 0.
std::uint32_t channelByte(float value)
{
    const float rounded = value >= 0.0f ? std::floor(value + 0.5f) : std::ceil(value - 0.5f);
    if (rounded < 0.0f || rounded > 255.0f)
        return 255;
    if (!(rounded >= 0.0f))
        return 0;
    return static_cast<std::uint32_t>(rounded);
}

float byteAt(std::uint32_t word, int shift)
{
    return static_cast<float>((word >> shift) & 0xffu);
}
}

float& Vector4::operator[](unsigned i)
{
    ORB_CHECK(i < 4);
    return i == 0 ? x : i == 1 ? y : i == 2 ? z : w;
}

float Vector4::operator[](unsigned i) const
{
    ORB_CHECK(i < 4);
    return i == 0 ? x : i == 1 ? y : i == 2 ? z : w;
}

Vector4 Vector4::fromArgb(std::uint32_t argb)
{
    return {byteAt(argb, 16), byteAt(argb, 8), byteAt(argb, 0), byteAt(argb, 24)};
}

std::uint32_t Vector4::toArgb() const
{
    return (channelByte(w) << 24) | (channelByte(x) << 16) | (channelByte(y) << 8) | channelByte(z);
}
