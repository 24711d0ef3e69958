/*
 * Three floats with component-wise arithmetic, a dot and a cross product, and constants for the
 * axes. The arithmetic is constexpr and defined here; access by index, which checks its argument,
 * is defined in the source file.
 */
#pragma once

#include "engine/internals/math/fast_inverse_sqrt.h"

#include <cmath>

struct Vector3
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    constexpr Vector3() = default;
    constexpr Vector3(float x, float y, float z) : x(x), y(y), z(z) {}

    constexpr Vector3 operator+(const Vector3& o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vector3 operator-(const Vector3& o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vector3 operator-() const { return {-x, -y, -z}; }
    constexpr Vector3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr Vector3 operator/(float s) const { return {x / s, y / s, z / s}; }
    constexpr Vector3& operator+=(const Vector3& o)
    {
        x += o.x;
        y += o.y;
        z += o.z;
        return *this;
    }
    constexpr Vector3& operator-=(const Vector3& o)
    {
        x -= o.x;
        y -= o.y;
        z -= o.z;
        return *this;
    }
    constexpr Vector3& operator*=(float s)
    {
        x *= s;
        y *= s;
        z *= s;
        return *this;
    }
    constexpr Vector3& operator/=(float s)
    {
        x /= s;
        y /= s;
        z /= s;
        return *this;
    }
    constexpr bool operator==(const Vector3&) const = default;

    // The index is checked; an index past the end reads the last component.
    float& operator[](unsigned i);
    // Returns a copy, so a const vector cannot be written through it; the form above returns a
    // reference into the vector, valid only while the vector lives.
    float operator[](unsigned i) const;

    constexpr float lengthSquared() const { return x * x + y * y + z * z; }
    float length() const { return std::sqrt(lengthSquared()); }

    // In place, through the fast inverse square root; a zero vector stays zero.
    void normalizeFast()
    {
        // One factor for all three components keeps the direction; it must be computed before x is
        // overwritten.
        const float r = Math::fastInverseSqrt(lengthSquared());
        x *= r;
        y *= r;
        z *= r;
    }

    // With a at the origin, b = (2, 4, 6) and t = 0.25 this gives (0.5, 1, 1.5).
    static constexpr Vector3 lerp(const Vector3& a, const Vector3& b, float t) { return a + (b - a) * t; }
};

constexpr Vector3 operator*(float s, const Vector3& v)
{
    return v * s;
}

namespace Math
{
inline constexpr Vector3 axisX{1.0f, 0.0f, 0.0f};
inline constexpr Vector3 axisY{0.0f, 1.0f, 0.0f};
inline constexpr Vector3 axisZ{0.0f, 0.0f, 1.0f};

constexpr float dot(const Vector3& a, const Vector3& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// The result is perpendicular to both and right-handed, so order matters: axisX with axisY gives z
// = 1 * 1 - 0 * 0 = 1, and exchanging them gives -1. Its size is the product of the lengths times
// the sine of the angle, so parallel vectors give about zero.
constexpr Vector3 cross(const Vector3& a, const Vector3& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
}
