#pragma once

#include "platform/gpu/gpu_types.h"
#include "platform/gpu/vertex_layout.h"

#include <cstdint>
#include <optional>
#include <span>

namespace Platform::Gpu
{
// The vertices a draw reads, to bound the pixels it may change.
struct DrawnVertices
{
    std::span<const uint8_t> bytes; // the whole buffer
    uint64_t firstByte = 0;         // of the first vertex read
    uint64_t count = 0;
    uint32_t stride = 0;
    std::optional<VertexLayout> layout; // none for positions the bounds cannot place
};

// The rectangle of the target a draw may change: its vertices placed as the
// programs place them (through transform, or each vertex's own matrix),
// grown by margin pixels for the rasteriser's rules and wide points, within
// the viewport so grown and the target. The whole viewport when a vertex lies
// on or behind the eye, or cannot be read.
PixelRect drawBounds(const DrawnVertices& vertices, const Matrix& transform, const Viewport& viewport, uint32_t margin,
                     uint32_t targetWidth, uint32_t targetHeight);
// The viewport within the target.
PixelRect viewportRect(const Viewport& viewport, uint32_t targetWidth, uint32_t targetHeight);
// The smallest rectangle holding both; an empty one holds nothing.
PixelRect unite(const PixelRect& a, const PixelRect& b);
PixelRect intersect(const PixelRect& a, const PixelRect& b);
}
