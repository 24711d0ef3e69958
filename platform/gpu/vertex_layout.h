#pragma once

#include <array>
#include <cstdint>
#include <optional>

namespace Platform::Gpu
{
// Where the fields of a vertex format lie in a vertex, in bytes from its start.
struct VertexLayout
{
    struct TexCoords
    {
        uint32_t offset = 0;
        uint32_t size = 0; // floats; 0 when the vertex has no such set
    };

    // None when the format has no plain position (transformed or packed ones).
    static std::optional<VertexLayout> of(uint32_t fvf);

    uint32_t position = 0;           // three floats
    std::optional<uint32_t> diffuse; // four bytes: blue, green, red, alpha
    std::array<TexCoords, 8> texCoords{};
    std::optional<uint32_t> worldViewProjection; // four rows of four floats
};
}
