#include "platform/gpu/buffers.h"

#include "platform/gpu/device_shared.h"

#include <epoxy/gl.h>

#include <algorithm>

namespace Platform::Gpu
{
Buffer::Buffer(std::shared_ptr<DeviceShared> shared, BufferDescription description, uint32_t name)
    : shared_(std::move(shared)), description_(description), name_(name), shadow_(description.size)
{
}

Buffer::~Buffer()
{
    shared_->release(DeviceShared::ObjectKind::Buffer, name_);
}

VertexBuffer::~VertexBuffer()
{
    shared().release(DeviceShared::ObjectKind::VertexArray, vertexArray_.name);
}

std::span<const uint8_t> Buffer::contents() const
{
    if (locked_)
        return {};
    return shadow_;
}

Result Buffer::lock(uint32_t offset, uint32_t size, void** data, uint32_t flags)
{
    if (size == 0)
        size = description_.size - offset;
    if (locked_ || data == nullptr || offset > description_.size || size > description_.size - offset)
        return Result::Failed;
    locked_ = true;
    readOnly_ = (flags & Lock::ReadOnly) != 0;
    discard_ = (flags & Lock::Discard) != 0;
    lockOffset_ = offset;
    lockSize_ = size;
    if (!readOnly_)
        previous_.assign(shadow_.begin() + offset, shadow_.begin() + offset + size);
    *data = shadow_.data() + offset;
    return Result::Ok;
}

Result Buffer::unlock()
{
    if (!locked_ || !shared_->onDeviceThread())
        return Result::Failed;
    locked_ = false;
    if (readOnly_)
        return Result::Ok;
    // The same bytes again (batches refill their buffers every frame): the
    // device holds them already, and draws made from them stay alike.
    const auto range = shadow_.begin() + lockOffset_;
    if (std::equal(previous_.begin(), previous_.end(), range))
        return Result::Ok;
    ++version_;
    if (shared_->bufferRewritten)
        shared_->bufferRewritten(*this, lockOffset_, previous_, {shadow_.data() + lockOffset_, lockSize_});
    glBindBuffer(GL_COPY_WRITE_BUFFER, name_);
    // Only the locked bytes go up; the whole buffer discarded gets new storage,
    // so that draws still waiting on the old keep it.
    if (discard_ && lockSize_ == shadow_.size())
        glBufferData(GL_COPY_WRITE_BUFFER, static_cast<GLsizeiptr>(shadow_.size()), shadow_.data(),
                     (description_.usage & Usage::Dynamic) != 0 ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW);
    else if (lockSize_ != 0)
        glBufferSubData(GL_COPY_WRITE_BUFFER, lockOffset_, lockSize_, shadow_.data() + lockOffset_);
    glBindBuffer(GL_COPY_WRITE_BUFFER, 0);
    return glGetError() == GL_NO_ERROR ? Result::Ok : Result::Failed;
}

void Buffer::restore(uint32_t offset, std::span<const uint8_t> bytes)
{
    // A lock's memory is its caller's until the unlock, which uploads it; the
    // bytes around it are the device's as they are now.
    const uint32_t end = offset + static_cast<uint32_t>(bytes.size());
    const uint32_t heldFrom = locked_ ? std::clamp(lockOffset_, offset, end) : end;
    const uint32_t heldTo = locked_ ? std::clamp(lockOffset_ + lockSize_, heldFrom, end) : end;
    std::copy(bytes.begin(), bytes.begin() + (heldFrom - offset), shadow_.begin() + offset);
    std::copy(bytes.begin() + (heldTo - offset), bytes.end(), shadow_.begin() + heldTo);
    glBindBuffer(GL_COPY_WRITE_BUFFER, name_);
    glBufferSubData(GL_COPY_WRITE_BUFFER, offset, static_cast<GLsizeiptr>(bytes.size()), bytes.data());
    glBindBuffer(GL_COPY_WRITE_BUFFER, 0);
}
}
