/*
 * Tests a point against a triangle by its signed distances from the edge lines, and carries a
 * point to another triangle by ratios of signed areas.
 */
#include "engine/internals/math/triangle2d.h"

#include <cmath>

namespace Math
{
namespace
{
// The signed distance of point from the line through from and to; 0 for an
// edge without length.
float signedDistanceFromLine(const Vector2& point, const Vector2& from, const Vector2& to)
{
    const Vector2 edge = to - from;
    const float length = edge.length();
    // The 0 also makes a product in isPointInTriangle2d 0, so a triangle with such an edge holds
    // no point.
    if (length == 0.0f)
        return 0.0f;
    const Vector2 v = point - from;
    return (edge.x * v.y - edge.y * v.x) / length;
}

constexpr float onLineTolerance = 0.001f;
}

bool isPointInTriangle2d(const Vector2& point, const Vector2& a, const Vector2& b, const Vector2& c, float& distance)
{
    const float ab = signedDistanceFromLine(point, a, b);
    const float bc = signedDistanceFromLine(point, b, c);
    const float ca = signedDistanceFromLine(point, c, a);
    distance = std::fmin(std::fabs(ab), std::fmin(std::fabs(bc), std::fabs(ca)));
    // Positive products mean that bc and ca share the sign of ab. Only ab has a tolerance.
    return std::fabs(ab) >= onLineTolerance && ab * bc > 0.0f && ab * ca > 0.0f;
}

Vector2 transferPointBarycentric2d(const Vector2& point, const Vector2& a, const Vector2& b, const Vector2& c,
                                   const Vector2& toA, const Vector2& toB, const Vector2& toC)
{
    const Vector2 ab = b - a;
    const Vector2 ac = c - a;
    const float area2 = ab.x * ac.y - ab.y * ac.x;
    if (area2 == 0.0f)
        return point + (toA - a);
    const Vector2 ap = point - a;
    // The sign of area2 cancels, so either winding works. For (0, 0), (10, 0), (0, 10) and the
    // point (2, 5), wb = 20 / 100 and wc = 50 / 100, leaving wa = 0.3.
    const float wb = (ap.x * ac.y - ap.y * ac.x) / area2;
    const float wc = (ab.x * ap.y - ab.y * ap.x) / area2;
    const float wa = 1.0f - wb - wc;
    return toA * wa + toB * wb + toC * wc;
}
}
