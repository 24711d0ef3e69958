/*
 * Turns each live particle's position, rotation and size into four corners and two triangles. The
 * range stored per particle is how later steps find its vertices, so this has to run before any
 * step that reads ranges.
 */
#include "engine/internals/particle/mesh/modifier_quad_builder.h"

#include "engine/internals/engine/mesh.h"
#include "engine/internals/engine/mesh_index_data.h"
#include "engine/internals/engine/mesh_inst.h"
#include "engine/internals/engine/mesh_vertex_data.h"
#include "engine/internals/logger/logger.h"
#include "engine/internals/particle/particle_emitter.h"

namespace ParticleMesh
{
void ModifierQuadBuilder::modifyMesh(ModifierContext& context)
{
    DynamicMesh* dynamicMesh = context.meshInst.getMesh() ? context.meshInst.getMesh()->asDynamicMesh() : nullptr;
    ORB_CHECK(dynamicMesh);
    if (!dynamicMesh)
        return;
    // Limits follow the emitter's capacity, not the live count, so they stay put while particles
    // come and go.
    const std::uint32_t capacity = context.emitter.capacity();
    dynamicMesh->maxVertices_ = 4 * capacity;
    dynamicMesh->vertexReservePercent_ = kReservePercent;
    dynamicMesh->maxIndices_ = 6 * capacity;
    dynamicMesh->indexReservePercent_ = kReservePercent;

    const std::uint32_t live = context.emitter.liveCount();
    context.vertices.setNumVertices(4 * live);
    indices_.resize(std::size_t(6) * live);
    Vector3* corners = context.vertices.getPositions();

    std::uint32_t k = 0;
    // The bound on k keeps writes inside arrays sized for live particles.
    for (ParticleIterator it = context.emitter.begin(); it && k < live; ++it, ++k)
    {
        const Vector3 size = sizes_.getValue(it);
        const Vector3 position = positions_.getValue(it);
        const Quaternion rotation = rotations_.getValue(it);
        // Half the size on each side keeps the quad centred on the position.
        const Vector3 right = rotation.rotate(Math::axisX) * (size.x * 0.5f);
        const Vector3 up = rotation.rotate(Math::axisY) * (size.y * 0.5f);
        const std::uint32_t v = 4 * k;
        ranges_.setValue(it, IndexRange{6 * k, 6, v, 4});
        corners[v] = position - right - up;
        corners[v + 1] = position - right + up;
        corners[v + 2] = position + right + up;
        corners[v + 3] = position + right - up;
        // Two triangles share the diagonal from corner 0 to corner 2. The second particle has
        // vertices 4 to 7 and indices 6 to 11.
        std::uint32_t* quad = &indices_[std::size_t(6) * k];
        quad[0] = v;
        quad[1] = v + 1;
        quad[2] = v + 2;
        quad[3] = v;
        quad[4] = v + 2;
        quad[5] = v + 3;
    }
    context.indices.setIndices(indices_.data(), static_cast<std::uint32_t>(indices_.size()));
}
}
