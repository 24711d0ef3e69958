/*
 * Decides whether two recorded operations count as the same. The top comparison checks the
 * operation, depth surface and viewport first, and goes on to the full state only for draws.
 * Buffer contents enter through hashes that take prepares beforehand, so comparing reads no
 * buffer.
 */
#include "platform/gpu/recorded_draw.h"

#include <algorithm>
#include <functional>
#include <string_view>

namespace Platform::Gpu
{
namespace
{
bool sameViewport(const Viewport& a, const Viewport& b)
{
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height && sameBits(a.minZ, b.minZ) &&
           sameBits(a.maxZ, b.maxZ);
}
}

bool RecordedDraw::operator==(const RecordedDraw& other) const
{
    if (!(operation == other.operation) || state.depthStencil != other.state.depthStencil ||
        !sameViewport(state.viewport, other.state.viewport))
        return false;
    // Clears stop here: differences in textures, matrices or other states do not count for them.
    return operation.kind == Kind::Clear || state == other.state;
}

bool RecordedDraw::Operation::operator==(const Operation& other) const
{
    return kind == other.kind && flags == other.flags && color == other.color && sameBits(z, other.z) &&
           stencil == other.stencil && type == other.type && baseVertex == other.baseVertex &&
           minIndex == other.minIndex && numVertices == other.numVertices && start == other.start &&
           primitiveCount == other.primitiveCount;
}

void RecordedDraw::BytesRead::take(std::span<const uint8_t> contents, uint32_t from, uint32_t bytes, uint64_t version,
                                   const BytesRead* earlier)
{
    // Both ends are clamped to the buffer: with 100 bytes, a read of 20 from 90 gives offset 90
    // and size 10, and one from 120 gives offset 100 and size 0. Clamping the offset first keeps
    // the subtraction from wrapping.
    offset = std::min<uint32_t>(from, static_cast<uint32_t>(contents.size()));
    size = std::min<uint32_t>(bytes, static_cast<uint32_t>(contents.size()) - offset);
    bufferVersion = version;
    // The version stands for the contents, so earlier must come from the same buffer; that is not
    // checked here.
    if (earlier != nullptr && earlier->offset == offset && earlier->size == size && earlier->bufferVersion == version)
    {
        hash = earlier->hash;
        return;
    }
    hash =
        std::hash<std::string_view>{}(std::string_view(reinterpret_cast<const char*>(contents.data()) + offset, size));
}

bool RecordedDraw::State::operator==(const State& other) const
{
    // Shared pointers compare by address; textures also compare by version, and buffers by the
    // hashes of the bytes read.
    return fvf == other.fvf && streamSource == other.streamSource && streamOffset == other.streamOffset &&
           streamStride == other.streamStride && indices == other.indices && vertices == other.vertices &&
           indexBytes == other.indexBytes && depthStencil == other.depthStencil && textures == other.textures &&
           textureVersions == other.textureVersions && sameBits(world, other.world) && sameBits(view, other.view) &&
           sameBits(projection, other.projection) && sameViewport(viewport, other.viewport) && states == other.states;
}

bool RecordedDraw::uses(const void* resource) const
{
    // The depth surface is not looked at. A null resource matches any empty slot.
    return state.streamSource.get() == resource || state.indices.get() == resource ||
           std::any_of(state.textures.begin(), state.textures.end(),
                       [&](const auto& texture) { return texture.get() == resource; });
}
}
