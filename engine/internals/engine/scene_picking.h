#pragma once

#include "engine/internals/math/aabb.h"
#include "engine/internals/math/vector2.h"
#include "engine/internals/math/vector3.h"

class Mesh;
class MeshComponent;
class SceneCamera;
class SceneNode;
class TextureFrame;

// Which 3D node lies under a screen point: rays through a camera, tested
// against the triangles of mesh components, optionally through the hit mask
// of their diffuse texture. Directions are normalised before use; distances
// run along them. Main thread.
namespace ScenePicking
{
// x and y in normalised device coordinates (-1..1, y up). The origin lies on
// the near plane. Through an orthographic camera the rays fan out from the
// camera towards the points of the far plane.
void screenToRay(float x, float y, const SceneCamera& camera, Vector3& origin, Vector3& direction);

// The subtree's node hit nearest (or, with firstHit, the first one hit, parent
// before children), hidden and disabled nodes included; null when none.
SceneNode* pickNearestNode(const Vector3& origin, const Vector3& direction, SceneNode& node, float limit, bool firstHit,
                           bool noAlphaTest, float* distanceOut = nullptr);
// Whether a mesh component of the node itself is hit; the distance is in world units.
bool pickNode(const Vector3& origin, const Vector3& direction, SceneNode& node, float limit, bool noAlphaTest,
              float* distanceOut = nullptr);
// The ray in the component's local space.
bool pickMeshComponent(const Vector3& origin, const Vector3& direction, const MeshComponent& component, float limit,
                       bool noAlphaTest, float* distanceOut = nullptr);

// Triangle lists only; other primitive types never hit.
bool rayMesh(const Vector3& origin, const Vector3& direction, const Mesh& mesh, float limit,
             float* distanceOut = nullptr);
// As rayMesh, skipping hits on texels the frame's hit mask marks transparent.
bool rayMeshAlpha(const Vector3& origin, const Vector3& direction, const Mesh& mesh, float limit,
                  const TextureFrame* frame, float* distanceOut = nullptr);
// An origin inside the box hits at 0; the distance may be negative for a box behind the origin.
bool rayAabb(const Vector3& origin, const Vector3& direction, const Aabb& box, float* distanceOut = nullptr);
// Both windings hit; edges count as inside.
bool rayTriangle(const Vector3& a, const Vector3& b, const Vector3& c, const Vector3& origin, const Vector3& direction,
                 float& distance);
// Texture coordinates wrap; a frame without a mask accepts every hit.
bool rayTriangleUv(const Vector3& a, const Vector3& b, const Vector3& c, const Vector2& uvA, const Vector2& uvB,
                   const Vector2& uvC, const Vector3& origin, const Vector3& direction, const TextureFrame* frame,
                   float& distance);
} // namespace ScenePicking

namespace Math
{
// Each component from Random15 mapped to -1..1; drawn in the order z, y, x.
Vector3 randomUnitCubeVector();
// v rotated by angle radians about the unit axis k (Rodrigues).
Vector3 rotateAroundAxis(const Vector3& v, const Vector3& k, float angle);
} // namespace Math
