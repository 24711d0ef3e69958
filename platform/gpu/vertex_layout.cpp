/*
 * Turns a vertex format code into byte offsets by walking the fields in their fixed order and
 * adding up sizes, so the order of the steps below must not change.
 */
#include "platform/gpu/vertex_layout.h"

#include "platform/gpu/gpu_types.h"

namespace Platform::Gpu
{
std::optional<VertexLayout> VertexLayout::of(uint32_t fvf)
{
    const uint32_t position = fvf & Fvf::PositionMask;
    if (position == 0 || (position & 1) != 0 || position > Fvf::XyzB5)
        return std::nullopt;
    VertexLayout layout;
    uint32_t at = 12 + 4 * ((position - Fvf::Xyz) / 2); // blend weights (and the index word) are skipped
    if (fvf & Fvf::Normal)
        at += 12;
    if (fvf & 0x020) // point size
        at += 4;
    if (fvf & Fvf::Diffuse)
    {
        layout.diffuse = at;
        at += 4;
    }
    if (fvf & 0x080) // specular colour
        at += 4;
    const uint32_t sets = (fvf & Fvf::TexCountMask) >> Fvf::TexCountShift;
    for (uint32_t set = 0; set < sets && set < layout.texCoords.size(); ++set)
    {
        static constexpr uint32_t sizes[4] = {2, 3, 4, 1};
        // Each set has a two-bit code from bit 16 up. With codes 0 and 1, the first set has 2
        // floats and the second starts 8 bytes later with 3.
        const uint32_t size = sizes[(fvf >> (16 + set * 2)) & 3];
        layout.texCoords[set] = {at, size};
        at += 4 * size;
    }
    if (fvf & Fvf::WorldViewProjection)
        layout.worldViewProjection = at;
    return layout;
}
}
