/*
 * Draws a run of quads with few draw calls by copying their vertices into one dynamic buffer and
 * appending to each vertex the combined transform of its quad. Callers pick candidates with
 * quadOf, and draw then splits the run to suit 16-bit indices, has reserve provide the buffers,
 * fills them and issues one indexed draw per part. The buffers grow on demand and are dropped
 * before a device reset, after which the next draw creates them again.
 */
#include "engine/internals/engine_dx/quad_batch_dx.h"

#include "engine/internals/engine/drawable.h"
#include "engine/internals/engine/mesh.h"
#include "engine/internals/engine/view.h"
#include "engine/internals/engine_dx/platform_mesh_dx.h"
#include "engine/internals/engine_dx/render_wnd_dx.h"
#include "platform/gpu/device.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <shared_mutex>

namespace Gpu = Platform::Gpu;

namespace
{
// Bytes added to each vertex for its own copy of the transform.
constexpr uint32_t kTransformBytes = sizeof(Gpu::Matrix);
// 16-bit indices reach 65536 vertices.
constexpr uint32_t kMostQuads = 65536 / PlatformMeshDX::kQuadVertices;
} // namespace

// Uses the reference it is given, since the render system creates the batch in its constructor,
// before RenderSystemDX::instance can return it.
QuadBatchDX::QuadBatchDX(RenderSystemDX& renderSystem)
{
    renderSystem.addCallback(*this);
}

// Returns the platform mesh if the drawable can be batched, else null. The mesh has to be a
// triangle list of exactly one quad, with its vertices in a pooled block and the window's quad
// indices.
const PlatformMeshDX* QuadBatchDX::quadOf(const RenderParams& params)
{
    if (!params.component || !params.view || !params.viewValue)
        return nullptr;
    const Mesh* mesh = params.component->getSubsetMesh(params.subsetIndex);
    if (!mesh || mesh->getPrimitiveType() != PT_TriangleList || !mesh->getPlatformMesh())
        return nullptr;
    const PlatformMeshDX* quad = mesh->getPlatformMesh()->asSharedQuad();
    if (!quad)
        return nullptr;
    std::shared_lock lock(mesh->getVertexMutex());
    return mesh->getVertexData().getNumVertices() == PlatformMeshDX::kQuadVertices && mesh->getNumPolygons() == 2
               ? quad
               : nullptr;
}

// Makes both buffers large enough for the given quads, or returns false. Index contents do not
// depend on the vertex layout, so they are rewritten only when the capacity grows or the buffer is
// gone.
bool QuadBatchDX::reserve(uint32_t quads, uint32_t stride)
{
    RenderSystemDX* renderSystem = RenderSystemDX::instance();
    RenderWndDX* window = renderSystem ? renderSystem->getRenderWnd() : nullptr;
    if (!window)
        return false;
    Gpu::Device& device = window->getDevice();
    if (quads > quadCapacity_ || !indices_)
    {
        // Doubling keeps slowly growing runs from recreating the buffers each time: from 100
        // quads, a request for 120 gives 200. The doubled value stops at kMostQuads.
        const uint32_t capacity = std::max(quads, std::min(quadCapacity_ * 2, kMostQuads));
        indices_ = device.createIndexBuffer(capacity * window->quadIndices_.getNumIndices() * 2, Gpu::Usage::WriteOnly,
                                            Gpu::Format::Index16, Gpu::Pool::Managed);
        void* data = nullptr;
        if (!indices_ || !Gpu::succeeded(indices_->lock(0, 0, &data, Gpu::Lock::None)))
        {
            indices_.reset();
            return false;
        }
        // The window's quad indices again and again, each quad 4 vertices on.
        const MeshIndexData& quadIndices = window->quadIndices_;
        auto* out = static_cast<uint16_t*>(data);
        for (uint32_t quad = 0; quad < capacity; ++quad)
            for (uint32_t i = 0; i < quadIndices.getNumIndices(); ++i)
                *out++ = static_cast<uint16_t>(quad * PlatformMeshDX::kQuadVertices + quadIndices.getIndices()[i]);
        if (!Gpu::succeeded(indices_->unlock()))
        {
            indices_.reset();
            return false;
        }
        quadCapacity_ = capacity;
        vertices_.reset();
    }
    // The stride differs between layouts, so the same number of quads may need more bytes; a
    // buffer that is already larger is kept.
    const uint32_t bytes = quadCapacity_ * PlatformMeshDX::kQuadVertices * stride;
    if (!vertices_ || vertices_->description().size < bytes)
        vertices_ =
            device.createVertexBuffer(bytes, Gpu::Usage::WriteOnly | Gpu::Usage::Dynamic, 0, Gpu::Pool::Default);
    return vertices_ != nullptr;
}

// Entries of a run have to be ones quadOf accepts, and they must share one vertex format, because
// the layout is taken from the first and applied to the rest.
void QuadBatchDX::draw(const std::vector<RenderParams>& run)
{
    if (run.empty())
        return;
    const PlatformMeshDX& layout = *quadOf(run.front());
    const uint32_t format = layout.getVertexFormat() | Gpu::Fvf::WorldViewProjection;
    const uint32_t stride = layout.getVertexSize() + kTransformBytes;
    Gpu::Device& device = *RenderSystemDX::instance()->getDevice();
    // With 4 vertices to a quad, 20000 quads are drawn as 16384 and then 3616.
    for (size_t first = 0; first < run.size(); first += kMostQuads)
    {
        const auto quads = static_cast<uint32_t>(std::min<size_t>(run.size() - first, kMostQuads));
        void* data = nullptr;
        if (!reserve(quads, stride) ||
            !Gpu::succeeded(
                vertices_->lock(0, quads * PlatformMeshDX::kQuadVertices * stride, &data, Gpu::Lock::Discard)))
            return;
        auto* out = static_cast<uint8_t*>(data);
        for (size_t i = first; i < first + quads; ++i)
        {
            const RenderParams& params = run[i];
            // As the quad's own draw: the world transform set up for it, then the device's view and projection.
            const Gpu::Matrix transform = device.worldViewProjection(
                RenderSystemDX::toDevice(Matrix44::multiply(*params.viewValue, params.view->getViewMatrix())));
            Mesh& mesh = *params.component->getSubsetMesh(params.subsetIndex);
            std::shared_lock lock(mesh.getVertexMutex());
            for (uint32_t v = 0; v < PlatformMeshDX::kQuadVertices; ++v)
            {
                // The matrix goes directly after the quad's own fields, matching the stride and
                // the extra format flag above. All vertices of a quad get the same one.
                out = PlatformMeshDX::writeVertex(mesh.getVertexData(), v, out);
                std::memcpy(out, transform.m, kTransformBytes);
                out += kTransformBytes;
            }
        }
        if (!Gpu::succeeded(vertices_->unlock()))
        {
            vertices_.reset();
            return;
        }
        device.setFvf(format);
        device.setStreamSource(vertices_, 0, stride);
        device.setIndices(indices_);
        device.drawIndexedPrimitive(Gpu::PrimitiveType::TriangleList, 0, 0, quads * PlatformMeshDX::kQuadVertices, 0,
                                    quads * 2);
    }
}

// Zeroing the capacity makes reserve size the new buffers by the next request instead of doubling
// the old size.
void QuadBatchDX::beforeDeviceReset()
{
    vertices_.reset();
    indices_.reset();
    quadCapacity_ = 0;
}
