#pragma once

#include "platform/gpu/gpu_types.h"
#include "platform/gpu/vertex_layout.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace Platform::Gpu
{
// The triangles of one triangle-list draw, read from the buffers' own copies
// of their data, to tell what the draw will put on the target before it does.
// Whatever the data cannot tell for sure (a vertex or an index outside its
// buffer) is answered with false.
class DrawGeometry
{
public:
    struct Vertices
    {
        std::span<const uint8_t> bytes; // the whole buffer
        uint32_t offset = 0;            // of vertex 0
        uint32_t stride = 0;
        VertexLayout layout;
    };
    // Index data of an indexed draw; without it the vertices follow each other.
    struct Indices
    {
        std::span<const uint8_t> bytes; // the whole buffer
        bool wide = false;              // 32-bit indices
        int32_t baseVertex = 0;
    };

    // primitiveCount triangles from `first` (an index, or a vertex without
    // indices); transform is the world-view-projection of vertices without
    // their own.
    DrawGeometry(const Vertices& vertices, const std::optional<Indices>& indices, uint32_t first,
                 uint32_t primitiveCount, const Matrix& transform, const Viewport& viewport);

    // The area of the target the triangles cover, in pixels, counting any
    // overlap twice and parts off the target too; nothing where a vertex
    // cannot be placed (outside its buffer, or behind the eye).
    std::optional<double> coveredPixels() const;
    // Whether every vertex has an opaque diffuse colour (or none, which is opaque white).
    bool everyDiffuseOpaque() const;
    // Whether each triangle puts the centres of a width by height texture's
    // texels, read with coordinate set `set`, onto pixel centres one for one
    // (mirrored or not), so that a filter between texels never mixes two.
    bool texelsOnPixelCentres(uint32_t set, uint32_t width, uint32_t height) const;
    // For each area of a width by height texture's texels, read with
    // coordinate set `set` nearest or filtered between two, the rectangle of
    // target pixels that may read one of them (empty for none), the
    // coordinates wrapping across or else clamped. Nothing where the data
    // cannot tell: a w that differs across a triangle, coordinates past the
    // texture's edges.
    std::optional<std::vector<PixelRect>> pixelsReading(uint32_t set, uint32_t width, uint32_t height,
                                                        std::span<const PixelRect> texels, bool wrapsX,
                                                        bool wrapsY) const;

private:
    // A vertex placed on the target, pixel rows downwards, and on the texture.
    struct Corner
    {
        double w = 0.0;
        double pixelX = 0.0;
        double pixelY = 0.0;
        double texelX = 0.0;
        double texelY = 0.0;
    };
    bool placeCorner(uint32_t i, uint32_t set, uint32_t width, uint32_t height, Corner& corner) const;
    // The corner's w and pixel of a vertex (not an index into the draw).
    bool placePosition(uint32_t vertex, Corner& corner) const;
    bool readsTexels(uint32_t set) const;

    // Index of the i-th vertex the draw reads; false when out of range.
    bool vertexIndex(uint32_t i, uint32_t& index) const;
    // The bytes of a field of a vertex; null when they lie outside the buffer.
    const uint8_t* field(uint32_t vertex, uint32_t offset, uint32_t size) const;

    Vertices vertices_;
    std::optional<Indices> indices_;
    uint32_t first_;
    uint32_t vertexCount_;
    Matrix transform_;
    Viewport viewport_;
};
}
