#pragma once

#include <bit>
#include <cstdint>

namespace Math
{
// 1/sqrt(s) by the bit trick and one Newton step; about 0.2 % off at worst.
// No square root and no division, for per-particle work. s = 0 gives a huge
// finite value, so a zero vector scaled by it stays zero.
inline float fastInverseSqrt(float s)
{
    const std::int32_t bits = std::bit_cast<std::int32_t>(s);
    float r = std::bit_cast<float>(0x5f3759df - (bits >> 1));
    r = r * (1.5f - (s * 0.5f) * r * r);
    return r;
}
}
