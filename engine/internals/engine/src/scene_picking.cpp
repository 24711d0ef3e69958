/*
 * Finds which scene node a ray hits, from a screen point down to single triangles. screenToRay
 * makes the ray, pickNearestNode walks the node tree, pickNode moves the ray into a node's local
 * space, and pickMeshComponent chooses a test with or without texture alpha. A limit on the
 * distance is passed down and shrinks with each hit, so later candidates must be closer. Distances
 * are written only on a hit. Two small vector helpers for random and rotated vectors follow at the
 * end.
 */
#include "engine/internals/engine/scene_picking.h"

#include "engine/internals/engine/material_inst.h"
#include "engine/internals/engine/material_params.h"
#include "engine/internals/engine/mesh.h"
#include "engine/internals/engine/mesh_component.h"
#include "engine/internals/engine/scene_camera.h"
#include "engine/internals/engine/scene_node.h"
#include "engine/internals/engine/texture_frame_plain.h"
#include "engine/internals/engine/texture_inst.h"
#include "engine/internals/engine/view.h"
#include "engine/internals/math/matrix44.h"
#include "engine/internals/math/random15.h"

#include <cmath>
#include <mutex>
#include <shared_mutex>

namespace
{
// A zero vector comes back unchanged instead of dividing by zero; rayTriangle uses this to
// recognise triangles without area.
Vector3 normalized(const Vector3& v)
{
    const float length = v.length();
    return length > 0.0f ? v / length : v;
}

Vector3 row(const Matrix44& m, unsigned i)
{
    return {m(i, 0), m(i, 1), m(i, 2)};
}

// Calls test(a, b, c, ia, ib, ic) for each triangle of a triangle list, the
// mesh's vertex and index data held shared, taken in the writers' order;
// indices past the vertices are skipped.
template <typename TriangleTest>
void forEachTriangle(const Mesh& mesh, TriangleTest test)
{
    // Both locks stay held while test runs, so test must not lock these mutexes itself.
    std::shared_lock vertexLock(mesh.getVertexMutex());
    std::shared_lock indexLock(mesh.getIndexMutex());
    const MeshVertexData& vd = mesh.getVertexData();
    const MeshIndexData& id = mesh.getIndexData();
    const Vector3* positions = vd.getPositions();
    const uint32_t numVertices = vd.getNumVertices();
    const uint32_t* indices = id.getIndices();
    const bool indexed = id.getNumIndices() >= 1;
    const uint32_t available = indexed ? id.getNumIndices() : numVertices;
    // The smaller count wins, so the loop cannot read past the data: 10 indices allow 3 triangles,
    // whatever the polygon count says. Without indices, each three vertices in a row form a
    // triangle.
    const uint32_t numTriangles = std::min(mesh.getNumPolygons(), available / 3);
    for (uint32_t t = 0; t < numTriangles; ++t)
    {
        const uint32_t first = 3 * t;
        const uint32_t ia = indexed ? indices[first] : first;
        const uint32_t ib = indexed ? indices[first + 1] : first + 1;
        const uint32_t ic = indexed ? indices[first + 2] : first + 2;
        if (ia >= numVertices || ib >= numVertices || ic >= numVertices)
            continue;
        test(vd, positions[ia], positions[ib], positions[ic], ia, ib, ic);
    }
}

// The box test that starts every mesh test.
bool boxWithinLimit(const Vector3& origin, const Vector3& direction, const Mesh& mesh, float limit)
{
    float boxDistance = 0.0f;
    // Distances are in multiples of direction, so callers pass a unit vector to make them
    // comparable with limit.
    return ScenePicking::rayAabb(origin, direction, mesh.getBoundingBox(), &boxDistance) && boxDistance <= limit;
}
} // namespace

namespace ScenePicking
{
// x and y go straight into the inverse projection, so they are projection space coordinates, not
// pixels.
void screenToRay(float x, float y, const SceneCamera& camera, Vector3& origin, Vector3& direction)
{
    const View& view = camera.getView();
    const Matrix44 unprojection = view.getProjectionMatrix().inverse();
    // (x, y, 1, 1) times the inverse projection, without the division by w.
    Vector3 q;
    for (unsigned j = 0; j < 3; ++j)
        q[j] = x * unprojection(0, j) + y * unprojection(1, j) + unprojection(2, j) + unprojection(3, j);

    const Matrix44 cameraWorld = view.getViewMatrix().inverse();
    Vector3 d;
    // Row 3 of the matrix, the camera's position, is left out because a direction must not be
    // shifted.
    for (unsigned j = 0; j < 3; ++j)
        d[j] = q.x * cameraWorld(0, j) + q.y * cameraWorld(1, j) + q.z * cameraWorld(2, j);
    direction = normalized(d);

    const Vector3 eye = row(cameraWorld, 3);
    const Vector3 forward = normalized(row(cameraWorld, 2));
    // The near distance is measured along forward, so a slanted ray has to go further to reach
    // that plane: at a cosine of 0.5 and a near distance of 1 it starts 2 units from the eye.
    origin = eye + direction * (camera.getNearPlane() / Math::dot(forward, direction));
}

// Tests the node itself, then its children depth first. With firstHit the first node found in that
// order is returned, which need not be the nearest; otherwise the whole subtree is searched and
// the last accepted hit is the nearest.
SceneNode* pickNearestNode(const Vector3& origin, const Vector3& direction, SceneNode& node, float limit, bool firstHit,
                           bool noAlphaTest, float* distanceOut)
{
    SceneNode* result = nullptr;
    float distance = 0.0f;
    if (pickNode(origin, direction, node, limit, noAlphaTest, &distance))
    {
        result = &node;
        limit = distance;
    }
    if (!(result && firstHit))
    {
        for (SceneNode& child : node.getChildren())
        {
            SceneNode* childResult = pickNearestNode(origin, direction, child, limit, firstHit, noAlphaTest, &distance);
            if (!childResult)
                continue;
            result = childResult;
            // Later siblings and their children now have to beat this distance.
            limit = distance;
            if (firstHit)
                break;
        }
    }
    if (result && distanceOut)
        *distanceOut = limit;
    return result;
}

bool pickNode(const Vector3& origin, const Vector3& direction, SceneNode& node, float limit, bool noAlphaTest,
              float* distanceOut)
{
    const Matrix44& world = node.getWorldMatrix();
    const Matrix44 toLocal = world.inverse();
    const Vector3 localOrigin = toLocal.transformPoint(origin);
    // Subtracting two transformed points cancels the translation. Node scale changes the length,
    // hence the new normalisation.
    const Vector3 localDirection = normalized(toLocal.transformPoint(origin + direction) - localOrigin);

    bool hit = false;
    float best = limit;
    for (SceneNodeComponent* component : node.getComponents())
    {
        if (!component->asRenderable())
            continue;
        const MeshComponent* mesh = component->asMeshComponent();
        float distance = 0.0f;
        if (mesh && pickMeshComponent(localOrigin, localDirection, *mesh, limit, noAlphaTest, &distance) &&
            (!hit || distance < best))
        {
            hit = true;
            best = distance;
            // Lets the box test reject the node's remaining components sooner.
            limit = distance;
        }
    }
    if (hit && distanceOut)
        *distanceOut = (world.transformPoint(localOrigin + localDirection * best) - origin).length();
    return hit;
}

// Expects the ray in the mesh's local space, as pickNode supplies it. Without a diffuse texture
// there is no alpha to test, so the geometry decides.
bool pickMeshComponent(const Vector3& origin, const Vector3& direction, const MeshComponent& component, float limit,
                       bool noAlphaTest, float* distanceOut)
{
    const MeshInst* inst = component.getMeshInst();
    const Mesh* mesh = inst ? inst->getMesh() : nullptr;
    if (!mesh)
        return false;
    const Vector3 dir = normalized(direction);
    if (!boxWithinLimit(origin, dir, *mesh, limit))
        return false;
    const MaterialInst* material = inst->getMaterialInst();
    const TextureInst* texture = material ? material->getParams().getTexture(MaterialParams::TextureDiffuse) : nullptr;
    if (!texture || noAlphaTest)
        return rayMesh(origin, dir, *mesh, limit, distanceOut);
    return rayMeshAlpha(origin, dir, *mesh, limit, texture->getCurrentFrame(), distanceOut);
}

bool rayMesh(const Vector3& origin, const Vector3& direction, const Mesh& mesh, float limit, float* distanceOut)
{
    const Vector3 dir = normalized(direction);
    // The cheap box test comes first, and only triangle lists can be walked.
    if (!boxWithinLimit(origin, dir, mesh, limit) || mesh.getPrimitiveType() != PT_TriangleList)
        return false;
    bool hit = false;
    float best = limit;
    forEachTriangle(mesh, [&](const MeshVertexData&, const Vector3& a, const Vector3& b, const Vector3& c, uint32_t,
                              uint32_t, uint32_t) {
        float t = 0.0f;
        // Strictly less, so of two triangles at the same distance the earlier one stays.
        if (rayTriangle(a, b, c, origin, dir, t) && t < best)
        {
            best = t;
            hit = true;
        }
    });
    if (hit && distanceOut)
        *distanceOut = best;
    return hit;
}

// Works like rayMesh, but a triangle counts only where its texture passes the alpha test, so the
// ray can pass through a clear spot and hit something behind. Meshes without usable coordinates
// fall back to rayMesh.
bool rayMeshAlpha(const Vector3& origin, const Vector3& direction, const Mesh& mesh, float limit,
                  const TextureFrame* frame, float* distanceOut)
{
    bool hasCoordinates = false;
    {
        // The inner block releases the lock before rayMesh or forEachTriangle takes it again; one
        // thread must not lock a std::shared_mutex twice.
        std::shared_lock vertexLock(mesh.getVertexMutex());
        const MeshVertexData& vd = mesh.getVertexData();
        hasCoordinates = vd.getNumTexChannels() >= 1 && vd.getTexChannelDimensions(0) >= 2;
    }
    if (!hasCoordinates)
        return rayMesh(origin, direction, mesh, limit, distanceOut);
    const Vector3 dir = normalized(direction);
    if (!boxWithinLimit(origin, dir, mesh, limit) || mesh.getPrimitiveType() != PT_TriangleList)
        return false;
    bool hit = false;
    float best = limit;
    forEachTriangle(mesh, [&](const MeshVertexData& vd, const Vector3& a, const Vector3& b, const Vector3& c,
                              uint32_t ia, uint32_t ib, uint32_t ic) {
        const float* uv = vd.getTexChannelCoords(0);
        const uint32_t dims = vd.getTexChannelDimensions(0);
        // Values are packed dims per vertex and the first two are used: with dims = 3, vertex 2
        // reads entries 6 and 7.
        const auto at = [&](uint32_t i) { return Vector2(uv[size_t(i) * dims], uv[size_t(i) * dims + 1]); };
        float t = 0.0f;
        if (rayTriangleUv(a, b, c, at(ia), at(ib), at(ic), origin, dir, frame, t) && t < best)
        {
            best = t;
            hit = true;
        }
    });
    if (hit && distanceOut)
        *distanceOut = best;
    return hit;
}

// An origin inside the box counts as a hit at distance 0. Otherwise each axis offers one face, the
// one the ray meets first, and the crossing point must lie within the box on the other two axes.
// For a box from 0 to 1, the origin (-2, 0.5, 0.5) and direction (1, 0, 0) give the plane x = 0
// and t = 2.
bool rayAabb(const Vector3& origin, const Vector3& direction, const Aabb& box, float* distanceOut)
{
    if (box.contains(origin))
    {
        if (distanceOut)
            *distanceOut = 0.0f;
        return true;
    }
    for (unsigned axis = 0; axis < 3; ++axis)
    {
        const float component = direction[axis];
        // A ray parallel to these faces never crosses them, and the division below would fail.
        if (component == 0.0f)
            continue;
        const float plane = component < 0.0f ? box.max_[axis] : box.min_[axis];
        const float t = (plane - origin[axis]) / component;
        const Vector3 p = origin + direction * t;
        const unsigned u = (axis + 1) % 3;
        const unsigned v = (axis + 2) % 3;
        if (p[u] >= box.min_[u] && p[u] <= box.max_[u] && p[v] >= box.min_[v] && p[v] <= box.max_[v])
        {
            if (distanceOut)
                *distanceOut = t;
            return true;
        }
    }
    return false;
}

bool rayTriangle(const Vector3& a, const Vector3& b, const Vector3& c, const Vector3& origin, const Vector3& direction,
                 float& distance)
{
    const Vector3 n = normalized(Math::cross(b - a, c - a));
    if (n.lengthSquared() == 0.0f)
        return false;
    // Zero means the ray runs along the plane. The sign is not checked, so triangles are hit from
    // both sides.
    const float d = Math::dot(n, direction);
    if (d == 0.0f)
        return false;
    // Solves the plane equation for the ray. With the plane z = 5, an origin at zero and direction
    // (0, 0, 1), t is 5; a negative t lies behind the origin.
    const float t = -(Math::dot(n, origin) - Math::dot(n, a)) / d;
    if (t < 0.0f)
        return false;
    const Vector3 p = origin + direction * t;
    // Each edge sees p on the same side as the triangle's normal: inside, whatever the winding.
    const bool sideA = Math::dot(Math::cross(b - a, p - a), n) >= 0.0f;
    const bool sideB = Math::dot(Math::cross(c - b, p - b), n) >= 0.0f;
    const bool sideC = Math::dot(Math::cross(a - c, p - c), n) >= 0.0f;
    if (sideA != sideB || sideB != sideC)
        return false;
    distance = t;
    return true;
}

bool rayTriangleUv(const Vector3& a, const Vector3& b, const Vector3& c, const Vector2& uvA, const Vector2& uvB,
                   const Vector2& uvC, const Vector3& origin, const Vector3& direction, const TextureFrame* frame,
                   float& distance)
{
    float t = 0.0f;
    if (!rayTriangle(a, b, c, origin, direction, t))
        return false;
    // Without a plain frame the geometric hit stands as it is.
    const TextureFramePlain* plain = frame ? frame->asPlain() : nullptr;
    if (plain)
    {
        // Barycentric weights of the hit point give the affine map into texture space.
        const Vector3 p = origin + direction * t;
        const Vector3 e0 = b - a;
        const Vector3 e1 = c - a;
        const Vector3 e2 = p - a;
        const float d00 = Math::dot(e0, e0);
        const float d01 = Math::dot(e0, e1);
        const float d11 = Math::dot(e1, e1);
        const float d20 = Math::dot(e2, e0);
        const float d21 = Math::dot(e2, e1);
        // Zero only for a triangle without area, which rayTriangle has already refused.
        const float denominator = d00 * d11 - d01 * d01;
        const float wb = (d11 * d20 - d01 * d21) / denominator;
        const float wc = (d00 * d21 - d01 * d20) / denominator;
        const Vector2 uv = uvA * (1.0f - wb - wc) + uvB * wb + uvC * wc;
        // Repeating textures go outside 0 to 1, so only the fraction is used: 2.25 becomes 0.25
        // and -0.25 becomes 0.75.
        if (!plain->hitTestAlpha(uv.x - std::floor(uv.x), uv.y - std::floor(uv.y)))
            return false;
    }
    distance = t;
    return true;
}
} // namespace ScenePicking

namespace Math
{
Vector3 randomUnitCubeVector()
{
    // Maps 0 to -1 and 0.5 to 0. The vector is not normalised, and changing the draw order z, y, x
    // would change the results for a given random sequence.
    const float z = Random15::unit() * 2.0f - 1.0f;
    const float y = Random15::unit() * 2.0f - 1.0f;
    const float x = Random15::unit() * 2.0f - 1.0f;
    return {x, y, z};
}

// Keeps the part of v along k and turns the rest. k must have unit length and the angle is in
// radians: (1, 0, 0) turned around (0, 0, 1) by a quarter turn gives (0, 1, 0).
Vector3 rotateAroundAxis(const Vector3& v, const Vector3& k, float angle)
{
    const Vector3 along = k * Math::dot(k, v);
    return along + (v - along) * std::cos(angle) + Math::cross(k, v) * std::sin(angle);
}
} // namespace Math
