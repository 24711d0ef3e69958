/*
 * A float wrapped as a one-component vector, with the arithmetic, length and dot product that the
 * wider vectors offer. All of it but length() can be used in constant expressions.
 */
#pragma once

#include <cmath>

// One float, so that one-dimensional values go through the same templates as
// the wider vectors (value changers, animation keys).
struct Vector1
{
    float x = 0.0f;

    constexpr Vector1() = default;
    // Explicit, so a bare float never becomes a vector unasked: v + 1.0f does not compile, while v
    // * 2.0f scales.
    constexpr explicit Vector1(float x) : x(x) {}

    constexpr Vector1 operator+(const Vector1& o) const { return Vector1(x + o.x); }
    constexpr Vector1 operator-(const Vector1& o) const { return Vector1(x - o.x); }
    constexpr Vector1 operator-() const { return Vector1(-x); }
    constexpr Vector1 operator*(float s) const { return Vector1(x * s); }
    constexpr Vector1 operator/(float s) const { return Vector1(x / s); }
    constexpr Vector1& operator+=(const Vector1& o)
    {
        x += o.x;
        return *this;
    }
    constexpr Vector1& operator-=(const Vector1& o)
    {
        x -= o.x;
        return *this;
    }
    constexpr Vector1& operator*=(float s)
    {
        x *= s;
        return *this;
    }
    constexpr Vector1& operator/=(float s)
    {
        x /= s;
        return *this;
    }
    constexpr bool operator==(const Vector1&) const = default;

    constexpr float lengthSquared() const { return x * x; }
    // Without squaring, so an x of 1e30, whose square overflows a float, still gives its length.
    float length() const { return std::fabs(x); }
};

constexpr Vector1 operator*(float s, const Vector1& v)
{
    return v * s;
}

namespace Math
{
constexpr float dot(const Vector1& a, const Vector1& b)
{
    return a.x * b.x;
}
}
