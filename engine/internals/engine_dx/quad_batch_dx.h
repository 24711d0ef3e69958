#pragma once

#include "engine/internals/engine/material_core.h"
#include "engine/internals/engine_dx/render_system_dx.h"
#include "platform/gpu/buffers.h"

#include <cstdint>
#include <memory>
#include <vector>

class Mesh;
class PlatformMeshDX;

// Draws quads that would be drawn one after another with the same states in
// one call. Each vertex carries the world-view-projection its quad's own draw
// would have used, computed the same way, so the picture does not change.
class QuadBatchDX : public RenderSystemDXCallback
{
public:
    explicit QuadBatchDX(RenderSystemDX& renderSystem);

    // The device copy of the quad a subset draws when it can join a batch:
    // one quad in the shared vertex storage, with a world transform; null
    // otherwise. Quads of the same vertex layout can be drawn together.
    static const PlatformMeshDX* quadOf(const RenderParams& params);

    // Draws the quads of the run (each accepted by quadOf) with the states
    // the device holds.
    void draw(const std::vector<RenderParams>& run);

    void beforeDeviceReset() override;

private:
    // Buffers for at least quads quads; false when none could be made.
    bool reserve(uint32_t quads, uint32_t stride);

    std::shared_ptr<Platform::Gpu::VertexBuffer> vertices_;
    std::shared_ptr<Platform::Gpu::IndexBuffer> indices_;
    uint32_t quadCapacity_ = 0;
};
