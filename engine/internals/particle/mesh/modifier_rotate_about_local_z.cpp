/*
 * Spins corners that are already in the vertex array, so positions and ranges must be written
 * first. Particles whose range does not fit the array are left as they are.
 */
#include "engine/internals/particle/mesh/modifier_rotate_about_local_z.h"

#include "engine/internals/engine/mesh_vertex_data.h"
#include "engine/internals/particle/particle_emitter.h"

#include <cmath>

namespace ParticleMesh
{
void ModifierRotateAboutLocalZ::modifyMesh(ModifierContext& context)
{
    constexpr float kRadiansPerDegree = 0.017453292f;
    Vector3* corners = context.vertices.getPositions();
    const std::uint32_t numVertices = context.vertices.getNumVertices();
    for (ParticleIterator it = context.emitter.begin(); it; ++it)
    {
        const IndexRange range = ranges_.getValue(it);
        if (range.firstVertex_ + range.numVertices_ > numVertices)
            continue;
        const float angle = angles_.getValue(it) * kRadiansPerDegree;
        const float c = std::cos(angle);
        const float s = std::sin(angle);
        const Vector3 pivot = positions_.getValue(it);
        const Vector3 axis = rotations_.getValue(it).rotate(Math::axisZ);
        for (std::uint32_t v = range.firstVertex_; v < range.firstVertex_ + range.numVertices_; ++v)
        {
            // The offset is split into a part along the axis, which is kept, and a part across it,
            // which turns. With the axis on Z and 90 degrees, an offset of (1, 0, 0) becomes (0,
            // 1, 0).
            const Vector3 d = corners[v] - pivot;
            const Vector3 along = axis * Math::dot(axis, d);
            corners[v] = pivot + along + (d - along) * c + Math::cross(axis, d) * s;
        }
    }
}
}
