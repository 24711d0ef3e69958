#pragma once

#include "engine/internals/math/vector2.h"

class SceneObject2d;

namespace Helpers
{
// Pixel size of the plain frame the object's texture shows now; 0 by 0
// without a texture.
void getTextureSize(const SceneObject2d& object, unsigned& width, unsigned& height);
// As above, but never 0, for callers that divide by it.
unsigned getTextureWidth(const SceneObject2d& object);
unsigned getTextureHeight(const SceneObject2d& object);
}

struct Triangle2d
{
    Vector2 a;
    Vector2 b;
    Vector2 c;
};

// Whether the point lies strictly inside (either winding). Points within
// 0.001 of the line through a and b count as outside. The distance, when
// asked for, is to the nearest of the three edge lines.
bool pointInTriangle(const Triangle2d& triangle, const Vector2& point, float* distance = nullptr);

// The point with the same barycentric coordinates in the target triangle.
Vector2 mapPointBetweenTriangles(const Triangle2d& source, const Triangle2d& target, const Vector2& point);
