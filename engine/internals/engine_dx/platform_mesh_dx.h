#pragma once

#include "engine/internals/engine/platform_mesh.h"
#include "engine/internals/engine_dx/render_system_dx.h"
#include "platform/gpu/buffers.h"
#include "platform/gpu/vertex_block_pool.h"

#include <cstdint>
#include <memory>
#include <mutex>

class DynamicMesh;
class MeshVertexData;

// The device copy of a mesh: one vertex buffer and one index buffer, rebuilt
// from the last uploaded mesh after a device reset. Meshes whose indices are
// the window's quad list share the window's quad index buffer, and dynamic
// meshes that never grew past a quad keep their vertices in a block of the
// device's shared buffer for their layout, so quads drawn one after another
// bind nothing new.
class PlatformMeshDX final : public PlatformMesh, public RenderSystemDXCallback
{
public:
    PlatformMeshDX();
    ~PlatformMeshDX() override;

    void renderImpl(Mesh& mesh) override;
    void updateVertexBufferImpl(Mesh& mesh) override;
    void updateIndexBufferImpl(Mesh& mesh) override;

    void beforeDeviceReset() override;
    void afterDeviceReset() override;

    // The vertex layout of the last upload.
    uint32_t getVertexFormat() const { return vertexFormat_; }
    uint32_t getVertexSize() const { return vertexSize_; }
    // The buffer the vertices are drawn from: the mesh's own or the shared one.
    std::shared_ptr<Platform::Gpu::VertexBuffer> getVertexBuffer() const;
    bool isInSharedVertexBuffer() const { return block_ != Platform::Gpu::VertexBlockPool::NoBlock; }
    std::shared_ptr<Platform::Gpu::IndexBuffer> getIndexBuffer() const;
    const PlatformMeshDX* asSharedQuad() const override;

    // Vertex format bits and bytes per vertex for vertex data.
    static void buildVertexFormat(const MeshVertexData& vertexData, uint32_t& format, uint32_t& size);
    // Writes vertex v in that format; returns the end of what was written.
    static uint8_t* writeVertex(const MeshVertexData& vertexData, uint32_t v, uint8_t* out);
    // Elements a buffer is made for: the largest count seen plus the reserve.
    static uint32_t dynamicCapacity(uint32_t maximum, uint32_t reservePercent);

    // Meshes of at most this many vertices share a buffer.
    static constexpr uint32_t kQuadVertices = 4;

private:
    bool sharesQuadIndexBuffer(const Mesh& mesh);
    void fillIndexBuffer(const Mesh& mesh, DynamicMesh* dynamicMesh, uint32_t vertexCount);
    // The memory to write n vertices into, with the mesh's own buffer or a
    // shared block made ready for them; null when there is none.
    void* lockVertexStorage(Platform::Gpu::Device* gpu, uint32_t n, uint32_t capacity, DynamicMesh* dynamicMesh);
    bool takeBlock(Platform::Gpu::Device* gpu);
    void releaseBlock();

    bool deviceLost_ = false;
    std::shared_ptr<Platform::Gpu::VertexBuffer> vertexBuffer_;
    mutable std::mutex vertexBufferMutex_;
    std::shared_ptr<Platform::Gpu::IndexBuffer> indexBuffer_;
    mutable std::mutex indexBufferMutex_;
    uint32_t vertexFormat_ = 0;
    uint32_t vertexSize_ = 0;
    // Where the vertices are while the mesh shares a buffer.
    std::shared_ptr<Platform::Gpu::VertexBlockPool> blockPool_;
    uint32_t block_ = Platform::Gpu::VertexBlockPool::NoBlock;
    Mesh* lastSource_ = nullptr;
};
