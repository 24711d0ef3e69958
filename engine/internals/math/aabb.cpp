/*
 * Grows boxes by taking the minimum and maximum on each axis; whole boxes are reduced to corners
 * that pass through addPoint.
 */
#include "engine/internals/math/aabb.h"

#include "engine/internals/math/matrix44.h"

#include <algorithm>

void Aabb::addPoint(const Vector3& p)
{
    min_ = {std::min(min_.x, p.x), std::min(min_.y, p.y), std::min(min_.z, p.z)};
    max_ = {std::max(max_.x, p.x), std::max(max_.y, p.y), std::max(max_.z, p.z)};
}

void Aabb::addBox(const Aabb& other)
{
    if (!other.isValid())
        return;
    addPoint(other.min_);
    addPoint(other.max_);
}

void Aabb::addTransformedBox(const Matrix44& transform, const Aabb& box)
{
    if (!box.isValid())
        return;
    for (int corner = 0; corner < 8; ++corner)
    {
        // Bits 0, 1 and 2 pick the maximum on x, y and z: corner 5 is maximum x, minimum y,
        // maximum z.
        const Vector3 p{(corner & 1) ? box.max_.x : box.min_.x, (corner & 2) ? box.max_.y : box.min_.y,
                        (corner & 4) ? box.max_.z : box.min_.z};
        addPoint(transform.transformPoint(p));
    }
}
