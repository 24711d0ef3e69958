#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <span>
#include <mutex>
#include <thread>
#include <vector>

namespace Platform::Gpu
{
class Buffer;

// What the device shares with its resources: the thread that owns the
// context and the OpenGL objects whose owners died elsewhere, freed by the
// device on its thread at the next frame.
class DeviceShared
{
public:
    enum class ObjectKind
    {
        Texture,
        Buffer,
        Renderbuffer,
        Framebuffer,
        Sync,
        VertexArray,
    };

    DeviceShared() : owner_(std::this_thread::get_id()) {}

    bool onDeviceThread() const { return alive_ && std::this_thread::get_id() == owner_; }
    // Frees now on the device thread, later otherwise (never once the device is gone).
    void release(ObjectKind kind, uintptr_t name);
    void collect();
    void detach();

    // The framebuffer that is bound, so that freeing a surface can unbind it.
    uint32_t boundFramebuffer = 0;
    // The vertex array that is bound; OpenGL unbinds one that is deleted.
    uint32_t boundVertexArray = 0;

    // Called before a texture or buffer changes its contents on the device,
    // and with null before the back buffer is read: draws the device holds
    // back that read it go out first.
    std::function<void(const void* resource)> contentsChanging;
    void beforeChange(const void* resource)
    {
        if (contentsChanging)
            contentsChanging(resource);
    }
    // Called before a texture's contents are read back: draws the device
    // holds back into it go out first.
    std::function<void(const void* resource)> contentsRead;
    void beforeRead(const void* resource)
    {
        if (contentsRead)
            contentsRead(resource);
    }
    // Called as a buffer's range changes from before to after, the buffer
    // already holding after: draws held back may need before again.
    std::function<void(Buffer& buffer, uint32_t offset, std::span<const uint8_t> before,
                       std::span<const uint8_t> after)>
        bufferRewritten;

private:
    void destroy(ObjectKind kind, uintptr_t name);

    std::thread::id owner_;
    std::atomic<bool> alive_{true};
    std::mutex mutex_;
    std::vector<std::pair<ObjectKind, uintptr_t>> pending_;
};
}
