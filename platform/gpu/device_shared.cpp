/*
 * Deletes OpenGL objects at once when the owning thread asks, and queues them under a mutex when
 * another thread does. collect() empties that queue through the same deletion switch, so it has to
 * run on the thread that owns the context. detach() collects a last time and then turns later
 * releases into no-ops.
 */
#include "platform/gpu/device_shared.h"

#include <epoxy/gl.h>

namespace Platform::Gpu
{
void DeviceShared::release(ObjectKind kind, uintptr_t name)
{
    if (name == 0)
        return;
    if (onDeviceThread())
    {
        destroy(kind, name);
        return;
    }
    std::lock_guard lock(mutex_);
    if (alive_)
        pending_.emplace_back(kind, name);
}

void DeviceShared::collect()
{
    std::vector<std::pair<ObjectKind, uintptr_t>> pending;
    {
        std::lock_guard lock(mutex_);
        // The swap keeps the lock short: the OpenGL calls below run without it, so other threads
        // can go on queueing.
        pending.swap(pending_);
    }
    for (const auto& [kind, name] : pending)
        destroy(kind, name);
}

void DeviceShared::detach()
{
    collect();
    std::lock_guard lock(mutex_);
    alive_ = false;
}

void DeviceShared::destroy(ObjectKind kind, uintptr_t name)
{
    GLuint glName = static_cast<GLuint>(name);
    switch (kind)
    {
    case ObjectKind::Texture:
        glDeleteTextures(1, &glName);
        break;
    case ObjectKind::Buffer:
        glDeleteBuffers(1, &glName);
        break;
    case ObjectKind::Renderbuffer:
        glDeleteRenderbuffers(1, &glName);
        break;
    case ObjectKind::Framebuffer:
        glDeleteFramebuffers(1, &glName);
        break;
    case ObjectKind::Sync:
        // A sync object is a pointer, so it is taken from the full uintptr_t and not from the
        // 32-bit glName.
        glDeleteSync(reinterpret_cast<GLsync>(name));
        break;
    case ObjectKind::VertexArray:
        glDeleteVertexArrays(1, &glName);
        if (boundVertexArray == glName)
            boundVertexArray = 0;
        break;
    }
}
}
