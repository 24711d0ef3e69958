/*
 * Packs each live particle's colour into one 32-bit value and writes it to the vertices named by
 * its range. The ranges must already describe the current vertices, so this runs after the quads
 * are built.
 */
#include "engine/internals/particle/mesh/modifier_color_applier.h"

#include "engine/internals/engine/mesh_vertex_data.h"
#include "engine/internals/particle/mesh/particle_mesh_component.h"
#include "engine/internals/particle/particle_emitter.h"

#include <algorithm>
#include <cstdint>

namespace ParticleMesh
{
namespace
{
std::uint32_t toByte(float unit)
{
    // The fraction is cut off, not rounded: 0.5 gives 127, and only a full 1 gives 255.
    return std::uint32_t(std::clamp(unit, 0.0f, 1.0f) * 255.0f);
}
}

void ModifierColorApplier::modifyMesh(ModifierContext& context)
{
    MeshVertexData& vertices = context.vertices;
    if (!(vertices.getFormat() & MeshVertexData::VF_Colours))
        vertices.setFormat(vertices.getFormat() | MeshVertexData::VF_Colours, vertices.getNumTexChannels());
    std::uint32_t* packed = vertices.getColours();
    if (!packed)
        return;

    const float opacity = context.component.getFinalOpacity();
    const std::uint32_t numVertices = vertices.getNumVertices();
    for (ParticleIterator it = context.emitter.begin(); it; ++it)
    {
        const IndexRange range = ranges_.getValue(it);
        if (range.firstVertex_ + range.numVertices_ > numVertices)
            continue;
        const Vector3 rgb = colours_.getValue(it);
        // Alpha is clamped before the fade, so an alpha of 2 at opacity 0.5 ends as 0.5 and not as
        // 1.
        const float alpha = std::clamp(alphas_.getValue(it), 0.0f, 1.0f) * opacity;
        const std::uint32_t colour = toByte(alpha) << 24 | toByte(rgb.x) << 16 | toByte(rgb.y) << 8 | toByte(rgb.z);
        std::fill_n(packed + range.firstVertex_, range.numVertices_, colour);
    }
}
}
