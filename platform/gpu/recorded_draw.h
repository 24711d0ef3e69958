#pragma once

#include "platform/gpu/buffers.h"
#include "platform/gpu/gpu_types.h"
#include "platform/gpu/render_states.h"
#include "platform/gpu/surface.h"
#include "platform/gpu/texture.h"

#include <array>
#include <cstdint>
#include <memory>
#include <span>

namespace Platform::Gpu
{
// A draw or clear into the back buffer with everything it reads: the device
// compares a frame's with the last frame's to learn that the picture would
// come out the same, and sends them later with the states they were made with.
// Resources count by identity and content version.
struct RecordedDraw
{
    enum class Kind
    {
        Clear,
        Draw,
        DrawIndexed,
    };
    struct Operation
    {
        Kind kind = Kind::Clear;
        // Clear.
        uint32_t flags = 0;
        uint32_t color = 0;
        float z = 0.0f;
        uint32_t stencil = 0;
        // Draws.
        PrimitiveType type = PrimitiveType::TriangleList;
        int32_t baseVertex = 0;
        uint32_t minIndex = 0;
        uint32_t numVertices = 0;
        uint32_t start = 0;
        uint32_t primitiveCount = 0;

        bool operator==(const Operation& other) const;
    };
    // A range of a buffer and a hash of what it held, taken at a version of
    // the buffer (a range hashed at the same version need not be hashed again).
    struct BytesRead
    {
        uint32_t offset = 0;
        uint32_t size = 0;
        uint64_t bufferVersion = 0;
        uint64_t hash = 0;

        bool operator==(const BytesRead& other) const
        {
            return offset == other.offset && size == other.size && hash == other.hash;
        }
        // Hashes the range of contents, or takes the hash of an earlier read
        // of the same range at the same version.
        void take(std::span<const uint8_t> contents, uint32_t from, uint32_t bytes, uint64_t version,
                  const BytesRead* earlier);
    };
    // What the device's states are when the operation is made.
    struct State
    {
        StateTables states;
        std::array<std::shared_ptr<BaseTexture>, TextureStageCount> textures;
        std::array<uint64_t, TextureStageCount> textureVersions{};
        Matrix world{};
        Matrix view{};
        Matrix projection{};
        Viewport viewport;
        uint32_t fvf = 0;
        std::shared_ptr<VertexBuffer> streamSource;
        uint32_t streamOffset = 0;
        uint32_t streamStride = 0;
        std::shared_ptr<IndexBuffer> indices;
        std::shared_ptr<Surface> depthStencil;
        // The bytes of each buffer the draw reads: many draws share a
        // buffer, and a change elsewhere in it changes none of them.
        BytesRead vertices;
        BytesRead indexBytes;

        bool operator==(const State& other) const;
    };

    Operation operation;
    State state;
    // The pixels of the back buffer it may change (not compared).
    PixelRect bounds;

    // A clear's state holds its viewport and depth surface alone.
    bool operator==(const RecordedDraw& other) const;
    // Whether it reads that texture or buffer.
    bool uses(const void* resource) const;
};
}
