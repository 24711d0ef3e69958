/*
 * Writes four texture coordinate pairs per particle, picking a cell of the sheet and the corners
 * of its rectangle. Ranges must be filled beforehand.
 */
#include "engine/internals/particle/mesh/modifier_tex_channel_quad_mapper.h"

#include "engine/internals/engine/mesh_vertex_data.h"
#include "engine/internals/logger/logger.h"
#include "engine/internals/particle/particle_emitter.h"

namespace ParticleMesh
{
void ModifierTexChannelQuadMapper::modifyMesh(ModifierContext& context)
{
    MeshVertexData& vertices = context.vertices;
    // A channel that does not exist yet is added with the vertex format unchanged; an existing one
    // is only brought to two floats per vertex.
    if (vertices.getNumTexChannels() <= channel_)
    {
        vertices.setFormat(vertices.getFormat(), channel_ + 1);
        vertices.setTexChannelDimensions(channel_, 2);
    }
    else if (vertices.getTexChannelDimensions(channel_) != 2)
        vertices.setTexChannelDimensions(channel_, 2);
    float* uv = vertices.getTexChannelCoords(channel_);
    if (!uv)
        return;

    // A count of 0 is taken as 1, which avoids dividing by zero.
    const float w = 1.0f / float(columns_ ? columns_ : 1);
    const float h = 1.0f / float(rows_ ? rows_ : 1);
    const std::uint32_t numVertices = vertices.getNumVertices();
    for (ParticleIterator it = context.emitter.begin(); it; ++it)
    {
        const IndexRange range = ranges_.getValue(it);
        ORB_CHECK(range.numVertices_ == 4);
        if (range.numVertices_ != 4 || range.firstVertex_ + 4 > numVertices)
            continue;
        const TextureLayoutPos cell = cells_.getValue(it);
        const float uMin = float(cell.column) * w;
        const float uMax = uMin + w;
        float vMin = float(cell.row) * h;
        float vMax = vMin + h;
        if (flipRows_)
            std::swap(vMin, vMax);
        float* quad = uv + std::size_t(2) * range.firstVertex_;
        // Same corner order as ModifierQuadBuilder: around the quad from position - right - up. On
        // a 2 by 2 sheet, column 1, row 0 covers u 0.5 to 1 and v 0 to 0.5.
        const float corners[8] = {uMin, vMin, uMin, vMax, uMax, vMax, uMax, vMin};
        for (int i = 0; i < 8; ++i)
            quad[i] = corners[i];
    }
}
}
