#pragma once

#include "engine/internals/math/vector2.h"

namespace Math
{
// Whether the ray origin + t·direction, t ≥ 0, meets the horizontal segment
// from (segMinX, segY) to (segMaxX, segY); t is the parameter of the first
// meeting point. A ray lying along the segment's line meets it at the nearer
// end; an origin on the segment gives t = 0.
bool intersectRayWithSegmentHoriz(const Vector2& origin, const Vector2& direction, float segY, float segMinX,
                                  float segMaxX, float& t);

// The same for the vertical segment from (segX, segMinY) to (segX, segMaxY).
bool intersectRayWithSegmentVert(const Vector2& origin, const Vector2& direction, float segX, float segMinY,
                                 float segMaxY, float& t);
}
