/*
 * Puts a fence into the GL command stream at issueEnd and blocks on it in wait, so the caller
 * learns when the device has finished the earlier work.
 */
#include "platform/gpu/query.h"

#include "platform/gpu/device_shared.h"

#include <epoxy/gl.h>

namespace Platform::Gpu
{
Query::Query(std::shared_ptr<DeviceShared> shared) : shared_(std::move(shared)) {}

Query::~Query()
{
    shared_->release(DeviceShared::ObjectKind::Sync, reinterpret_cast<uintptr_t>(fence_));
}

void Query::issueBegin() {}

void Query::issueEnd()
{
    // One fence is kept at a time, so an earlier one is deleted before its pointer is overwritten.
    if (fence_ != nullptr)
        glDeleteSync(static_cast<GLsync>(fence_));
    fence_ = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
}

Result Query::wait()
{
    // Without an issueEnd there is nothing to wait for.
    if (fence_ == nullptr)
        return Result::Ok;
    constexpr GLuint64 stepNanoseconds = 100'000'000;
    GLbitfield flags = GL_SYNC_FLUSH_COMMANDS_BIT;
    for (;;)
    {
        switch (glClientWaitSync(static_cast<GLsync>(fence_), flags, stepNanoseconds))
        {
        case GL_ALREADY_SIGNALED:
        case GL_CONDITION_SATISFIED:
            return Result::Ok;
        // Still running after 0.1 s: wait again, without repeating the flush.
        case GL_TIMEOUT_EXPIRED:
            flags = 0;
            break;
        default:
            return Result::Failed;
        }
    }
}
}
