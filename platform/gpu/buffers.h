#pragma once

#include "platform/gpu/gpu_types.h"

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace Platform::Gpu
{
class DeviceShared;

// What a buffer was created with.
struct BufferDescription
{
    uint32_t size = 0;  // bytes
    uint32_t usage = 0; // Usage flags
    Pool pool = Pool::Managed;
    uint32_t fvf = 0;                // vertex buffers: the vertex format given at creation
    Format format = Format::Unknown; // index buffers: Index16 or Index32
};

// Vertex or index data on the device. Locking hands out CPU memory (a copy of
// the buffer); unlocking uploads the locked range (main thread).
class Buffer
{
public:
    ~Buffer();
    Buffer(const Buffer&) = delete;
    Buffer& operator=(const Buffer&) = delete;

    const BufferDescription& description() const { return description_; }

    // Locks size bytes from offset (size 0: to the end). Discard drops the
    // old contents; a ReadOnly lock uploads nothing when unlocked.
    Result lock(uint32_t offset, uint32_t size, void** data, uint32_t flags);
    Result unlock();

    // Internal.
    Buffer(std::shared_ptr<DeviceShared> shared, BufferDescription description, uint32_t name);
    uint32_t glName() const { return name_; }
    // What the device draws from; empty while locked, when it may differ.
    std::span<const uint8_t> contents() const;
    // Counts the unlocks that changed a byte: the same bytes written again keep it.
    uint64_t version() const { return version_; }
    // Writes bytes at offset on the device and in its copy, as they were
    // before a rewrite, for draws held back from then.
    void restore(uint32_t offset, std::span<const uint8_t> bytes);

protected:
    DeviceShared& shared() const { return *shared_; }

private:
    std::shared_ptr<DeviceShared> shared_;
    BufferDescription description_;
    uint32_t name_;
    std::vector<uint8_t> shadow_;
    // The locked range as it was, to find a rewrite with the same bytes.
    std::vector<uint8_t> previous_;
    uint64_t version_ = 0;
    bool locked_ = false;
    bool readOnly_ = false;
    bool discard_ = false;
    uint32_t lockOffset_ = 0;
    uint32_t lockSize_ = 0;
};

class IndexBuffer : public Buffer
{
public:
    using Buffer::Buffer;
};

class VertexBuffer : public Buffer
{
public:
    using Buffer::Buffer;
    ~VertexBuffer();

    // Internal: the vertex array the device draws this buffer through, made
    // at its first draw, with the layout and the index buffer it holds, so
    // that going back to a buffer binds one object instead of every attribute.
    struct VertexArray
    {
        uint32_t name = 0;
        bool specified = false;
        uint32_t fvf = 0;
        uint32_t stride = 0;
        uint32_t offset = 0;
        std::weak_ptr<IndexBuffer> indices;
    };
    VertexArray& vertexArray() { return vertexArray_; }

private:
    VertexArray vertexArray_;
};
}
