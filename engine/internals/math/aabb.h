#pragma once

#include "engine/internals/math/vector3.h"

#include <limits>

struct Matrix44;

// An axis-aligned box. A new box is empty: its minimum corner is the largest
// float and its maximum the negative of it, so adding any point gives that
// point.
struct Aabb
{
    static constexpr float emptyLimit = std::numeric_limits<float>::max();

    Vector3 min_{emptyLimit, emptyLimit, emptyLimit};
    Vector3 max_{-emptyLimit, -emptyLimit, -emptyLimit};

    constexpr Aabb() = default;
    constexpr Aabb(const Vector3& minCorner, const Vector3& maxCorner) : min_(minCorner), max_(maxCorner) {}

    constexpr bool operator==(const Aabb&) const = default;

    // Maximum not below minimum on every axis; the empty box is not valid.
    constexpr bool isValid() const { return max_.x >= min_.x && max_.y >= min_.y && max_.z >= min_.z; }

    void addPoint(const Vector3& p);
    // Grows to contain other when other is valid.
    void addBox(const Aabb& other);
    // Grows by the eight corners of box, transformed as points, when box is valid.
    void addTransformedBox(const Matrix44& transform, const Aabb& box);

    // Inclusive on every face.
    constexpr bool contains(const Vector3& p) const
    {
        return p.x >= min_.x && p.x <= max_.x && p.y >= min_.y && p.y <= max_.y && p.z >= min_.z && p.z <= max_.z;
    }

    constexpr Vector3 getCenter() const { return (min_ + max_) * 0.5f; }
};
