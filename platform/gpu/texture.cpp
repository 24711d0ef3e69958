/*
 * Moves texels between CPU memory and OpenGL textures, and keeps SystemMem textures in a plain
 * vector. For a device texture, a write lock hands out a staging buffer that unlocking passes to
 * write(), the path that upload() takes directly. Before sending the texels, write() announces the
 * change; afterwards it updates what is known of them. SystemMem locks point into the vector
 * itself and gather a dirty rectangle for a later transfer. Surfaces are made on request and
 * remembered weakly.
 */
#include "platform/gpu/texture.h"

#include "platform/gpu/device_shared.h"
#include "platform/gpu/gl_formats.h"
#include "platform/gpu/surface.h"

#include <algorithm>
#include <cstring>

namespace Platform::Gpu
{
BaseTexture::BaseTexture(std::shared_ptr<DeviceShared> shared, Format format, uint32_t usage, Pool pool, uint32_t name)
    : shared_(std::move(shared)), format_(format), usage_(usage), pool_(pool), name_(name)
{
}

BaseTexture::~BaseTexture()
{
    shared_->release(DeviceShared::ObjectKind::Texture, name_);
}

void BaseTexture::contentsChanging()
{
    // The device hears of the change while version_ still has its old value, so callers must come
    // here before they touch the texels. The new number then tells holders of an older one that
    // the contents have moved on.
    shared_->beforeChange(this);
    ++version_;
}

Texture::Texture(std::shared_ptr<DeviceShared> shared, uint32_t width, uint32_t height, Format format, uint32_t usage,
                 Pool pool, uint32_t name)
    : BaseTexture(std::move(shared), format, usage, pool, name), width_(width), height_(height), texels_(format)
{
    // The cast comes first so that the whole product is computed in size_t rather than in 32 bits.
    if (pool == Pool::SystemMem)
        systemMemory_.resize(static_cast<size_t>(width) * height * bytesPerElement(format));
}

Texture::~Texture() = default;

Result Texture::lockRect(uint32_t level, LockedRect& locked, const PixelRect* rect, uint32_t flags)
{
    PixelRect area = rect != nullptr ? *rect : PixelRect{0, 0, width_, height_};
    // Right and bottom are exclusive, so a 64-wide texture accepts right = 64. Empty and inverted
    // rectangles fail here, which lets the code below count on a positive width and height. Only
    // one lock can be held at a time.
    if (level != 0 || locked_ || area.right > width_ || area.bottom > height_ || area.left >= area.right ||
        area.top >= area.bottom)
        return Result::Failed;
    const uint32_t pixelSize = bytesPerElement(format_);
    if (pool_ == Pool::SystemMem)
    {
        // The pitch is that of the full row, as the caller writes in place. With a width of 64 and
        // 4-byte pixels, a rectangle at left 8, top 2 gets pitch 256 and starts at byte (2 * 64 +
        // 8) * 4 = 544.
        locked.pitch = static_cast<int32_t>(width_ * pixelSize);
        locked.bits = systemMemory_.data() + (static_cast<size_t>(area.top) * width_ + area.left) * pixelSize;
        // The region is marked when the lock is given; unlockRect() adds nothing for this pool.
        if ((flags & Lock::ReadOnly) == 0)
            addDirtyRect(&area);
    }
    else
    {
        const size_t size = static_cast<size_t>(area.width()) * area.height() * pixelSize;
        if ((flags & Lock::ReadOnly) != 0)
        {
            // Reading back calls OpenGL, which a write lock does not do until it is unlocked.
            if (!shared_->onDeviceThread())
                return Result::Failed;
            // The memory can start unwritten because readBack() fills every byte of it.
            staging_ = std::make_unique_for_overwrite<uint8_t[]>(size);
            if (!succeeded(readBack(area, staging_.get())))
            {
                // locked_ is still false at this point, so after a failed read the texture can be
                // locked again.
                staging_.reset();
                return Result::Failed;
            }
        }
        else if ((flags & Lock::Discard) != 0)
            staging_ = std::make_unique_for_overwrite<uint8_t[]>(size);
        else
            staging_ = std::make_unique<uint8_t[]>(size);
        // Staging rows are tightly packed: a rectangle 8 pixels wide at 4 bytes has pitch 32
        // whatever the texture's width. Callers must therefore step by locked.pitch, which differs
        // between the pools.
        locked.pitch = static_cast<int32_t>(area.width() * pixelSize);
        locked.bits = staging_.get();
    }
    locked_ = true;
    lockReadOnly_ = (flags & Lock::ReadOnly) != 0;
    lockedArea_ = area;
    return Result::Ok;
}

Result Texture::unlockRect(uint32_t level)
{
    if (level != 0 || !locked_)
        return Result::Failed;
    locked_ = false;
    // SystemMem was written in place and a read-only lock changed nothing, so neither has anything
    // to send.
    if (pool_ == Pool::SystemMem || lockReadOnly_)
    {
        staging_.reset();
        return Result::Ok;
    }
    if (!shared_->onDeviceThread())
        return Result::Failed;
    const Result result =
        write(lockedArea_, staging_.get(), static_cast<size_t>(lockedArea_.width()) * bytesPerElement(format_));
    staging_.reset();
    return result;
}

Result Texture::upload(const uint8_t* bits, size_t pitch)
{
    if (pool_ == Pool::SystemMem || locked_ || bits == nullptr || !shared_->onDeviceThread())
        return Result::Failed;
    return write(PixelRect{0, 0, width_, height_}, bits, pitch);
}

Result Texture::write(const PixelRect& area, const uint8_t* bits, size_t pitch)
{
    const uint32_t pixelSize = bytesPerElement(format_);
    // GL_UNPACK_ROW_LENGTH counts pixels, not bytes, so a pitch that is no whole number of pixels
    // could not be expressed.
    if (pitch % pixelSize != 0 || pitch < static_cast<size_t>(area.width()) * pixelSize)
        return Result::Failed;
    // This has to precede the upload, while the old texels are still in place. The version
    // advances even if the upload then fails.
    contentsChanging();
    GlFormat gl;
    glFormatOf(format_, gl);
    glBindTexture(GL_TEXTURE_2D, name_);
    const bool padded = pitch != static_cast<size_t>(area.width()) * pixelSize;
    // An area 10 pixels wide with 4-byte pixels and pitch 64 gives a row length of 16, so OpenGL
    // skips 6 pixels after each row.
    if (padded)
        glPixelStorei(GL_UNPACK_ROW_LENGTH, static_cast<GLint>(pitch / pixelSize));
    glTexSubImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(area.left), static_cast<GLint>(area.top),
                    static_cast<GLsizei>(area.width()), static_cast<GLsizei>(area.height()), gl.format, gl.type, bits);
    // The row length is context state and would skew later uploads; zero means rows as long as the
    // upload is wide.
    if (padded)
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    const bool uploaded = glGetError() == GL_NO_ERROR;
    // After an error the texels can no longer be vouched for, so the knowledge is dropped as it is
    // for a draw.
    if (uploaded)
        texels_.uploaded(area, width_, height_, bits, pitch);
    else
        texels_.drawnInto();
    return uploaded ? Result::Ok : Result::Failed;
}

void Texture::addDirtyRect(const PixelRect* rect)
{
    PixelRect area = rect != nullptr ? *rect : PixelRect{0, 0, width_, height_};
    if (!dirty_)
    {
        dirtyRect_ = area;
        dirty_ = true;
        return;
    }
    // One bounding box is kept, not a list: marking 0,0 to 4,4 and then 8,8 to 12,12 yields 0,0 to
    // 12,12, including pixels that nobody marked.
    dirtyRect_.left = std::min(dirtyRect_.left, area.left);
    dirtyRect_.top = std::min(dirtyRect_.top, area.top);
    dirtyRect_.right = std::max(dirtyRect_.right, area.right);
    dirtyRect_.bottom = std::max(dirtyRect_.bottom, area.bottom);
}

bool Texture::takeDirtyRect(PixelRect& dirty)
{
    // The caller's rectangle is left untouched when nothing is dirty.
    if (!dirty_)
        return false;
    dirty = dirtyRect_;
    dirty_ = false;
    return true;
}

std::shared_ptr<Surface> Texture::getSurfaceLevel(uint32_t level)
{
    if (level != 0 || pool_ == Pool::SystemMem)
        return nullptr;
    // While somebody holds the surface, every caller shares it; after the last holder lets go, a
    // new one is made. shared_from_this() requires the texture to be owned by a shared_ptr.
    if (auto surface = surface_.lock())
        return surface;
    auto surface = std::make_shared<Surface>(shared_, Surface::Kind::TextureLevel, width_, height_, format_,
                                             shared_from_this(), 0);
    surface_ = surface;
    return surface;
}

Result Texture::readBack(const PixelRect& area, uint8_t* out) const
{
    GlFormat gl;
    if (!glFormatOf(format_, gl))
        return Result::Failed;
    shared_->beforeRead(static_cast<const BaseTexture*>(this));
    const uint32_t pixelSize = bytesPerElement(format_);
    // glGetTexImage returns only whole levels, so even a one-pixel read costs a buffer and a
    // transfer of the full level.
    std::vector<uint8_t> level(static_cast<size_t>(width_) * height_ * pixelSize);
    glBindTexture(GL_TEXTURE_2D, name_);
    glGetTexImage(GL_TEXTURE_2D, 0, gl.format, gl.type, level.data());
    const size_t rowBytes = static_cast<size_t>(area.width()) * pixelSize;
    // With a width of 64, 4-byte pixels and an area at left 8, top 2, row 1 is read from byte (3 *
    // 64 + 8) * 4 = 800.
    for (uint32_t row = 0; row < area.height(); ++row)
        std::memcpy(out + row * rowBytes,
                    level.data() + ((static_cast<size_t>(area.top) + row) * width_ + area.left) * pixelSize, rowBytes);
    return Result::Ok;
}

CubeTexture::CubeTexture(std::shared_ptr<DeviceShared> shared, uint32_t edgeLength, Format format, uint32_t usage,
                         Pool pool, uint32_t name)
    : BaseTexture(std::move(shared), format, usage, pool, name), edgeLength_(edgeLength)
{
}

std::shared_ptr<Surface> CubeTexture::getCubeMapSurface(CubeFace face, uint32_t level)
{
    const auto index = static_cast<uint32_t>(face);
    // This check also keeps the index within the six entries of faces_.
    if (level != 0 || index > 5)
        return nullptr;
    if (auto surface = faces_[index].lock())
        return surface;
    // The last argument selects the face; a 2D texture passes 0 there.
    auto surface = std::make_shared<Surface>(shared_, Surface::Kind::CubeFace, edgeLength_, edgeLength_, format_,
                                             shared_from_this(), index);
    faces_[index] = surface;
    return surface;
}
}
