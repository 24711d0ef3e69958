/*
 * A pair of floats with component-wise arithmetic. Binary operators return new values, while
 * compound ones and normalizeFast change the vector in place; all but the length and normalisation
 * methods are constexpr.
 */
#pragma once

#include "engine/internals/math/fast_inverse_sqrt.h"

#include <cmath>

struct Vector2
{
    float x = 0.0f;
    float y = 0.0f;

    constexpr Vector2() = default;
    constexpr Vector2(float x, float y) : x(x), y(y) {}

    constexpr Vector2 operator+(const Vector2& o) const { return {x + o.x, y + o.y}; }
    constexpr Vector2 operator-(const Vector2& o) const { return {x - o.x, y - o.y}; }
    constexpr Vector2 operator-() const { return {-x, -y}; }
    constexpr Vector2 operator*(float s) const { return {x * s, y * s}; }
    constexpr Vector2 operator/(float s) const { return {x / s, y / s}; }
    constexpr Vector2& operator+=(const Vector2& o)
    {
        x += o.x;
        y += o.y;
        return *this;
    }
    constexpr Vector2& operator-=(const Vector2& o)
    {
        x -= o.x;
        y -= o.y;
        return *this;
    }
    constexpr Vector2& operator*=(float s)
    {
        x *= s;
        y *= s;
        return *this;
    }
    constexpr Vector2& operator/=(float s)
    {
        x /= s;
        y /= s;
        return *this;
    }
    constexpr bool operator==(const Vector2&) const = default;

    // Enough for comparing lengths without a square root. A component beyond about 1.8e19
    // overflows it to infinity, and length() with it.
    constexpr float lengthSquared() const { return x * x + y * y; }
    float length() const { return std::sqrt(lengthSquared()); }

    // In place, through the fast inverse square root; a zero vector stays zero.
    void normalizeFast()
    {
        // Taken once, before x changes, since it depends on both components. It only approximates
        // 1 / length, so the result is close to unit length, not exactly.
        const float r = Math::fastInverseSqrt(lengthSquared());
        x *= r;
        y *= r;
    }

    // t is not limited: 0 gives a, 0.5 the middle, and 2 goes as far beyond b again.
    static constexpr Vector2 lerp(const Vector2& a, const Vector2& b, float t) { return a + (b - a) * t; }
};

constexpr Vector2 operator*(float s, const Vector2& v)
{
    return v * s;
}

namespace Math
{
constexpr float dot(const Vector2& a, const Vector2& b)
{
    return a.x * b.x + a.y * b.y;
}
}
