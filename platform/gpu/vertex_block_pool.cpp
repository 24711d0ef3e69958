/*
 * Hands out numbered blocks of equal size from one vertex buffer. Returned blocks are reused
 * first, then numbers not used before, and the buffer grows when those run out. A block's number
 * and offset survive growth but the buffer object does not, so callers must fetch buffer() again
 * after acquire().
 */
#include "platform/gpu/vertex_block_pool.h"

#include "platform/gpu/device.h"

#include <cstring>

namespace Platform::Gpu
{
namespace
{
constexpr uint32_t FirstCapacity = 256; // blocks
}

VertexBlockPool::VertexBlockPool(Device& device, uint32_t fvf, uint32_t stride, uint32_t blockVertices)
    : device_(&device), fvf_(fvf), stride_(stride), blockVertices_(blockVertices)
{
}

uint32_t VertexBlockPool::acquire()
{
    std::lock_guard lock(blocksMutex_);
    if (!free_.empty())
    {
        const uint32_t block = free_.back();
        free_.pop_back();
        return block;
    }
    // Both start at zero, so the first call creates the buffer. A failed growth leaves used_ as it
    // was, and a later call tries again.
    if (used_ == capacity_ && !grow())
        return NoBlock;
    return used_++;
}

void VertexBlockPool::release(uint32_t block)
{
    std::lock_guard lock(blocksMutex_);
    // Numbers not yet handed out are ignored. Each block must be released once per acquire(), as
    // every call adds an entry to be handed out.
    if (block < used_)
        free_.push_back(block);
}

Result VertexBlockPool::lock(uint32_t block, void** data)
{
    if (!buffer_ || block >= capacity_)
        return Result::Failed;
    // With 24 vertices of 32 bytes a block takes 768 bytes, and block 3 starts at byte 2304.
    const uint32_t blockBytes = blockVertices_ * stride_;
    return buffer_->lock(block * blockBytes, blockBytes, data, Lock::None);
}

Result VertexBlockPool::unlock()
{
    return buffer_ ? buffer_->unlock() : Result::Failed;
}

bool VertexBlockPool::grow()
{
    if (device_ == nullptr || blockVertices_ == 0 || stride_ == 0)
        return false;
    // Capacity runs 256, 512, 1024 and so on.
    const uint32_t capacity = capacity_ == 0 ? FirstCapacity : capacity_ * 2;
    auto grown = device_->createVertexBuffer(capacity * blockVertices_ * stride_, Usage::WriteOnly | Usage::Dynamic,
                                             fvf_, Pool::Default);
    if (!grown)
        return false;
    if (buffer_)
    {
        // Blocks in use keep their vertices.
        void* from = nullptr;
        void* to = nullptr;
        const uint32_t bytes = buffer_->description().size;
        if (!succeeded(buffer_->lock(0, 0, &from, Lock::ReadOnly)))
            return false;
        // Only the old size is filled, at the same offsets; the new half stays unwritten until its
        // blocks are locked.
        bool copied = succeeded(grown->lock(0, bytes, &to, Lock::None));
        if (copied)
        {
            std::memcpy(to, from, bytes);
            copied = succeeded(grown->unlock());
        }
        buffer_->unlock();
        if (!copied)
            return false;
    }
    // The swap comes last, so any failure above leaves the old buffer and capacity in use.
    buffer_ = std::move(grown);
    capacity_ = capacity;
    return true;
}
}
