#pragma once

#include "platform/gpu/gpu_types.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace Platform::Gpu
{
class DeviceShared;
class BaseTexture;

// Something the device draws into: the back buffer, the automatic depth
// buffer, a level of a render-target texture, a face of a cube texture, or a
// depth-stencil surface made with Device::createDepthStencilSurface.
//
// The back buffer is normally the window's own framebuffer (with the window's
// depth-stencil buffer as the automatic depth surface), whose rows OpenGL
// keeps from the bottom; when it cannot be (another size than the window)
// it is an offscreen picture that present() copies to the window.
class Surface
{
public:
    enum class Kind
    {
        BackBuffer,
        AutoDepthStencil,
        TextureLevel,
        CubeFace,
        DepthStencil,
    };

    ~Surface();
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;

    Kind kind() const { return kind_; }
    uint32_t width() const { return width_; }
    uint32_t height() const { return height_; }
    Format format() const { return format_; }
    bool isDepth() const { return kind_ == Kind::AutoDepthStencil || kind_ == Kind::DepthStencil; }

    // Only read-only locks of colour surfaces are offered: they wait for the
    // device to finish drawing and copy the pixels out (rows from the top).
    Result lockRect(LockedRect& locked, const PixelRect* rect, uint32_t flags);
    Result unlockRect();

    // Internal: used by the device to bind the surface.
    Surface(std::shared_ptr<DeviceShared> shared, Kind kind, uint32_t width, uint32_t height, Format format,
            std::shared_ptr<BaseTexture> container, uint32_t face);
    const std::shared_ptr<BaseTexture>& container() const { return container_; }
    uint32_t face() const { return face_; }
    // Storage of a depth surface, made on first use.
    uint32_t renderbuffer();
    // Storage of an offscreen back buffer, made on first use.
    uint32_t colourTexture();
    // 0 for the back buffer on the window.
    uint32_t framebuffer();
    // Back buffer only: whether it is the window's framebuffer. Moving it
    // leaves its contents undefined, as after a present.
    bool isOnWindow() const { return onWindow_; }
    void setOnWindow(bool onWindow);

    // Depth surfaces: the value every pixel of the storage holds, where the
    // device knows one. Lets a clear skip a depth that is already clear and
    // clear the stencil along with the depth, which on a packed surface is a
    // plain fill instead of a masked read-modify-write of every pixel.
    struct Content
    {
        std::optional<float> depth;
        // Storage not yet drawn into is undefined, so any value will do.
        std::optional<uint32_t> stencil = 0;
    };
    Content& content() { return content_; }

private:
    void releaseStorage();

    std::shared_ptr<DeviceShared> shared_;
    Kind kind_;
    uint32_t width_;
    uint32_t height_;
    Format format_;
    std::shared_ptr<BaseTexture> container_;
    uint32_t face_;
    uint32_t renderbuffer_ = 0;
    uint32_t texture_ = 0;
    uint32_t framebuffer_ = 0;
    bool onWindow_ = false;
    Content content_;
    std::vector<uint8_t> readBack_;
};
}
