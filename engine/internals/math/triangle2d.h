#pragma once

#include "engine/internals/math/vector2.h"

namespace Math
{
// Whether the point lies inside the triangle (a, b, c), of either winding:
// its signed distances from the three edge lines share one sign, and it lies
// at least 0.001 from the line a→b. distance is set to the distance from the
// nearest edge line (the line, not the segment).
bool isPointInTriangle2d(const Vector2& point, const Vector2& a, const Vector2& b, const Vector2& c, float& distance);

// The point with the same barycentric weights in (toA, toB, toC) as point has
// in (a, b, c); points outside follow the same affine map. A source triangle
// without area has no weights: the point then moves as its corner a moves.
Vector2 transferPointBarycentric2d(const Vector2& point, const Vector2& a, const Vector2& b, const Vector2& c,
                                   const Vector2& toA, const Vector2& toB, const Vector2& toC);
}
