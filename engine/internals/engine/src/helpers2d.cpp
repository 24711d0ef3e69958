/*
 * Measures an object's current texture frame, tests a point against a triangle and carries a point
 * from one triangle into another. The pieces are plain functions with no state between them.
 */
#include "engine/internals/engine/helpers2d.h"

#include "engine/internals/engine/scene_object2d.h"
#include "engine/internals/engine/texture_frame_plain.h"
#include "engine/internals/engine/texture_inst.h"
#include "engine/internals/logger/logger.h"

#include <algorithm>
#include <cmath>

namespace Helpers
{
void getTextureSize(const SceneObject2d& object, unsigned& width, unsigned& height)
{
    width = 0;
    height = 0;
    if (!object.hasTexture())
        return;
    const TextureFrame* frame = object.getTexture()->getCurrentFrame();
    const TextureFramePlain* framePlain = frame ? frame->asPlain() : nullptr;
    ORB_CHECK(framePlain);
    if (!framePlain)
        return;
    width = framePlain->getWidth();
    height = framePlain->getHeight();
}

unsigned getTextureWidth(const SceneObject2d& object)
{
    unsigned width = 0;
    unsigned height = 0;
    getTextureSize(object, width, height);
    // An object without a plain texture frame counts as 1 wide, not 0.
    return std::max(width, 1u);
}

unsigned getTextureHeight(const SceneObject2d& object)
{
    unsigned width = 0;
    unsigned height = 0;
    getTextureSize(object, width, height);
    return std::max(height, 1u);
}
}

namespace
{
// Z of the cross product of the edge's unit direction with (point - start):
// the signed distance of the point from the edge's line.
float edgeSide(const Vector2& start, const Vector2& end, const Vector2& point)
{
    Vector2 direction = end - start;
    direction.normalizeFast();
    const Vector2 offset = point - start;
    return direction.x * offset.y - direction.y * offset.x;
}
} // namespace

// The point is inside when it lies on the same side of all three edges, so either winding works
// and a point on an edge is outside. For a (0,0), b (4,0), c (0,4) and point (1,1) the sides are
// about 1, 1.41 and 1, and the distance is about 1.
bool pointInTriangle(const Triangle2d& triangle, const Vector2& point, float* distance)
{
    const float first = edgeSide(triangle.a, triangle.b, point);
    bool inside = std::fabs(first) >= 0.001f;
    // The early exits are taken only when no distance is asked for, as the distance needs all
    // three sides.
    if (!inside && !distance)
        return false;
    const float second = edgeSide(triangle.b, triangle.c, point);
    inside = inside && first * second > 0.0f;
    if (!inside && !distance)
        return false;
    const float third = edgeSide(triangle.c, triangle.a, point);
    inside = inside && first * third > 0.0f;
    if (distance)
        *distance = std::sqrt(std::min({first * first, second * second, third * third}));
    return inside;
}

Vector2 mapPointBetweenTriangles(const Triangle2d& source, const Triangle2d& target, const Vector2& p)
{
    const Vector2& a = source.a;
    const Vector2& b = source.b;
    const Vector2& c = source.c;
    // The source triangle must have an area, or this divides by zero. With a (0,0), b (1,0), c
    // (0,1) and p (0.25,0.5), beta and gamma are both 0.25 and c takes the remaining 0.5.
    const float d = 1.0f / ((c.y - a.y) * (b.x - a.x) - (b.y - a.y) * (c.x - a.x));
    const float beta = d * ((c.x - p.x) * (a.y - p.y) - (c.y - p.y) * (a.x - p.x));
    const float gamma = d * ((b.x - p.x) * (c.y - p.y) - (b.y - p.y) * (c.x - p.x));
    return target.b * beta + target.a * gamma + target.c * (1.0f - beta - gamma);
}
