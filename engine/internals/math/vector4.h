#pragma once

#include <cmath>
#include <cstdint>

// Four floats; as a colour x, y, z, w are red, green, blue and alpha.
struct Vector4
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 0.0f;

    constexpr Vector4() = default;
    constexpr Vector4(float x, float y, float z, float w) : x(x), y(y), z(z), w(w) {}

    constexpr Vector4 operator+(const Vector4& o) const { return {x + o.x, y + o.y, z + o.z, w + o.w}; }
    constexpr Vector4 operator-(const Vector4& o) const { return {x - o.x, y - o.y, z - o.z, w - o.w}; }
    constexpr Vector4 operator-() const { return {-x, -y, -z, -w}; }
    constexpr Vector4 operator*(float s) const { return {x * s, y * s, z * s, w * s}; }
    constexpr Vector4 operator/(float s) const { return {x / s, y / s, z / s, w / s}; }
    constexpr Vector4& operator+=(const Vector4& o)
    {
        x += o.x;
        y += o.y;
        z += o.z;
        w += o.w;
        return *this;
    }
    constexpr Vector4& operator-=(const Vector4& o)
    {
        x -= o.x;
        y -= o.y;
        z -= o.z;
        w -= o.w;
        return *this;
    }
    constexpr Vector4& operator*=(float s)
    {
        x *= s;
        y *= s;
        z *= s;
        w *= s;
        return *this;
    }
    constexpr Vector4& operator/=(float s)
    {
        x /= s;
        y /= s;
        z /= s;
        w /= s;
        return *this;
    }
    constexpr bool operator==(const Vector4&) const = default;

    // The index is checked; an index past the end reads the last component.
    float& operator[](unsigned i);
    float operator[](unsigned i) const;

    constexpr float lengthSquared() const { return x * x + y * y + z * z + w * w; }
    float length() const { return std::sqrt(lengthSquared()); }

    static constexpr Vector4 lerp(const Vector4& a, const Vector4& b, float t) { return a + (b - a) * t; }

    // Colour channels as bytes 0 to 255, not scaled to 0 to 1.
    static Vector4 fromArgb(std::uint32_t argb);
    // Each channel rounded half away from zero; above 255, and below zero,
    // the byte is 255.
    std::uint32_t toArgb() const;
};

constexpr Vector4 operator*(float s, const Vector4& v)
{
    return v * s;
}

namespace Math
{
constexpr float dot(const Vector4& a, const Vector4& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
}
}
