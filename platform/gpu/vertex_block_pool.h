#pragma once

#include "platform/gpu/buffers.h"
#include "platform/gpu/gpu_types.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace Platform::Gpu
{
class Device;

// Vertex storage shared by many small meshes of one layout: each takes a
// block of a fixed number of vertices in one buffer, so drawing them one
// after another binds nothing new. When the blocks run out the buffer is
// replaced by one twice as large; blocks keep their place and contents.
// Made by Device::vertexBlockPool; used on the device's thread, except that
// blocks may be given back from any thread (their meshes may die anywhere).
class VertexBlockPool
{
public:
    static constexpr uint32_t NoBlock = UINT32_MAX;

    VertexBlockPool(Device& device, uint32_t fvf, uint32_t stride, uint32_t blockVertices);
    VertexBlockPool(const VertexBlockPool&) = delete;
    VertexBlockPool& operator=(const VertexBlockPool&) = delete;

    uint32_t fvf() const { return fvf_; }
    uint32_t stride() const { return stride_; }
    uint32_t blockVertices() const { return blockVertices_; }

    // A free block; NoBlock when no buffer could be made.
    uint32_t acquire();
    void release(uint32_t block);
    // The memory of one block's vertices until unlock(), which uploads it.
    Result lock(uint32_t block, void** data);
    Result unlock();

    // The buffer every block lives in (replaced when it grows).
    const std::shared_ptr<VertexBuffer>& buffer() const { return buffer_; }
    uint32_t firstVertex(uint32_t block) const { return block * blockVertices_; }

    // Internal: the device is going away; no buffer is made after this.
    void detach() { device_ = nullptr; }

private:
    bool grow();

    Device* device_;
    uint32_t fvf_;
    uint32_t stride_;
    uint32_t blockVertices_;
    std::shared_ptr<VertexBuffer> buffer_;
    uint32_t capacity_ = 0;  // blocks; changed on the device's thread only
    std::mutex blocksMutex_; // guards the two below
    uint32_t used_ = 0;      // blocks ever handed out
    std::vector<uint32_t> free_;
};
}
