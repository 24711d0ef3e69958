/*
 * Intersects a ray with an axis-parallel segment by solving for the across axis first and then
 * checking where the hit falls along the segment. The horizontal and vertical tests differ only in
 * which coordinates they pass as along and across. t is written only when the result is true.
 */
#include "engine/internals/math/ray_segment_intersection.h"

#include "engine/internals/logger/logger.h"

namespace
{
// A ray against the segment {along in [minAlong, maxAlong], across = segAcross};
// both public tests map their axes onto this one.
bool intersectRayWithAxisSegment(float originAlong, float originAcross, float directionAlong, float directionAcross,
                                 float segAcross, float minAlong, float maxAlong, float& t)
{
    if (originAcross == segAcross && originAlong >= minAlong && originAlong <= maxAlong)
    {
        t = 0.0f;
        return true;
    }

    if (directionAcross == 0.0f)
    {
        if (originAcross != segAcross || directionAlong == 0.0f)
            return false;
        const float toMax = (maxAlong - originAlong) / directionAlong;
        const float toMin = (minAlong - originAlong) / directionAlong;
        // An origin between the ends has already returned, so both quotients share a sign, and a
        // negative one puts the segment behind the ray. From 0 towards [2, 5] with direction 1
        // they are 5 and 2, and t is 2.
        const float nearer = toMax < toMin ? toMax : toMin;
        if (nearer <= 0.0f)
            return false;
        t = nearer;
        return true;
    }

    const float hit = (segAcross - originAcross) / directionAcross;
    if (hit < 0.0f)
        return false;
    const float along = hit * directionAlong + originAlong;
    if (along < minAlong || along > maxAlong)
        return false;
    t = hit;
    return true;
}
}

namespace Math
{
bool intersectRayWithSegmentHoriz(const Vector2& origin, const Vector2& direction, float segY, float segMinX,
                                  float segMaxX, float& t)
{
    ORB_CHECK(segMinX < segMaxX);
    return intersectRayWithAxisSegment(origin.x, origin.y, direction.x, direction.y, segY, segMinX, segMaxX, t);
}

bool intersectRayWithSegmentVert(const Vector2& origin, const Vector2& direction, float segX, float segMinY,
                                 float segMaxY, float& t)
{
    ORB_CHECK(segMinY < segMaxY);
    // The coordinates go in swapped: y runs along the segment and x across it.
    return intersectRayWithAxisSegment(origin.y, origin.x, direction.y, direction.x, segX, segMinY, segMaxY, t);
}
}
