/*
 * Holds a centre and a radius as a plain value compared field by field; a default sphere has
 * radius 0.
 */
#pragma once

#include "engine/internals/math/vector3.h"

// A bounding sphere.
struct Sphere
{
    Vector3 center_;
    float radius_ = 0.0f;

    constexpr Sphere() = default;
    constexpr Sphere(const Vector3& center, float radius) : center_(center), radius_(radius) {}

    constexpr bool operator==(const Sphere&) const = default;
};
