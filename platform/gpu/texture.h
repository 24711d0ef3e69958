#pragma once

#include "platform/gpu/gpu_types.h"
#include "platform/gpu/texel_content.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Platform::Gpu
{
class DeviceShared;
class Surface;

// What every texture shares: its format, usage, pool and the OpenGL name the
// device binds. Textures have one mipmap level. Created by Device; may be
// released on any thread (the OpenGL object is then freed on the next frame).
class BaseTexture : public std::enable_shared_from_this<BaseTexture>
{
public:
    virtual ~BaseTexture();
    BaseTexture(const BaseTexture&) = delete;
    BaseTexture& operator=(const BaseTexture&) = delete;

    Format format() const { return format_; }
    uint32_t usage() const { return usage_; }
    Pool pool() const { return pool_; }
    virtual bool isCube() const = 0;

    uint32_t glName() const { return name_; }

    // Changes with every upload into the texture and every draw into it.
    uint64_t version() const { return version_; }
    // Internal: before the texels change on the device.
    void contentsChanging();

protected:
    BaseTexture(std::shared_ptr<DeviceShared> shared, Format format, uint32_t usage, Pool pool, uint32_t name);

    std::shared_ptr<DeviceShared> shared_;
    Format format_;
    uint32_t usage_;
    Pool pool_;
    uint32_t name_;
    uint64_t version_ = 0;
};

// A 2D texture.
// Locking hands out CPU memory for a rectangle of level 0; unlocking moves it
// to the device (main thread). A write lock's memory is zeroed, or left
// unwritten under Lock::Discard, whose caller writes every pixel: the pages
// are then not touched before it does. Filling the locked memory may happen on any
// thread between the two. A read-only lock reads the current contents back.
// SystemMem textures are CPU memory only; Device::updateTexture uploads their
// dirty region into a device texture.
class Texture : public BaseTexture
{
public:
    ~Texture() override;

    bool isCube() const override { return false; }
    uint32_t width() const { return width_; }
    uint32_t height() const { return height_; }

    // Locks the rectangle (the whole level when null). Level must be 0.
    Result lockRect(uint32_t level, LockedRect& locked, const PixelRect* rect, uint32_t flags);
    Result unlockRect(uint32_t level);
    bool isLocked() const { return locked_; }

    // Uploads the whole level of a device texture (main thread) straight from
    // rows pitch bytes apart, without the copy a lock hands out.
    Result upload(const uint8_t* bits, size_t pitch);

    // Marks a region (all when null) of a SystemMem texture for the next
    // Device::updateTexture.
    void addDirtyRect(const PixelRect* rect);

    // The surface of a level, for use as a render target (RenderTarget usage).
    std::shared_ptr<Surface> getSurfaceLevel(uint32_t level);

    // Internal: creation by the device and the system-memory side of uploads.
    Texture(std::shared_ptr<DeviceShared> shared, uint32_t width, uint32_t height, Format format, uint32_t usage,
            Pool pool, uint32_t name);
    const std::vector<uint8_t>& systemMemory() const { return systemMemory_; }
    bool takeDirtyRect(PixelRect& dirty);
    // What the device knows of the texels, kept by uploads and draws into the texture.
    TexelContent& texels() { return texels_; }
    const TexelContent& texels() const { return texels_; }

private:
    // Uploads the rectangle from rows pitch bytes apart (main thread).
    Result write(const PixelRect& area, const uint8_t* bits, size_t pitch);
    // Writes the rectangle's rows, tightly packed, to out.
    Result readBack(const PixelRect& area, uint8_t* out) const;

    uint32_t width_;
    uint32_t height_;
    bool locked_ = false;
    bool lockReadOnly_ = false;
    PixelRect lockedArea_;
    std::unique_ptr<uint8_t[]> staging_;
    std::vector<uint8_t> systemMemory_;
    bool dirty_ = false;
    PixelRect dirtyRect_;
    std::weak_ptr<Surface> surface_;
    TexelContent texels_;
};

// A cube texture, used as a render target face by face.
class CubeTexture : public BaseTexture
{
public:
    bool isCube() const override { return true; }
    uint32_t edgeLength() const { return edgeLength_; }

    // The surface of one face of a level (level 0 only).
    std::shared_ptr<Surface> getCubeMapSurface(CubeFace face, uint32_t level);

    CubeTexture(std::shared_ptr<DeviceShared> shared, uint32_t edgeLength, Format format, uint32_t usage, Pool pool,
                uint32_t name);

private:
    uint32_t edgeLength_;
    std::weak_ptr<Surface> faces_[6];
};
}
