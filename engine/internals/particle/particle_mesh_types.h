#pragma once

#include <cstdint>

namespace ParticleMesh
{
// The part of the particle mesh one particle owns.
struct IndexRange
{
    std::uint32_t firstIndex_ = 0;
    std::uint32_t numIndices_ = 0;
    std::uint32_t firstVertex_ = 0;
    std::uint32_t numVertices_ = 0;

    constexpr bool operator==(const IndexRange&) const = default;
};

// The cell (column, row) of a texture sheet that a particle shows.
struct TextureLayoutPos
{
    std::uint8_t column = 0;
    std::uint8_t row = 0;

    constexpr bool operator==(const TextureLayoutPos&) const = default;
};
}
