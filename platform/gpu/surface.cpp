/*
 * Makes, reads back and frees the GL storage behind a drawing target. Storage is made on demand:
 * framebuffer() attaches either the colour texture made for an offscreen back buffer or the
 * container's texture, while renderbuffer() serves depth surfaces. A back buffer on the window
 * owns no storage and answers with framebuffer 0. lockRect copies pixels into readBack_, which
 * unlockRect frees. Calls that make storage or read pixels need the GL context current.
 */
#include "platform/gpu/surface.h"

#include "platform/gpu/device_shared.h"
#include "platform/gpu/texture.h"

#include <epoxy/gl.h>

#include <algorithm>

namespace Platform::Gpu
{
Surface::Surface(std::shared_ptr<DeviceShared> shared, Kind kind, uint32_t width, uint32_t height, Format format,
                 std::shared_ptr<BaseTexture> container, uint32_t face)
    : shared_(std::move(shared)), kind_(kind), width_(width), height_(height), format_(format),
      container_(std::move(container)), face_(face)
{
}

Surface::~Surface()
{
    releaseStorage();
}

void Surface::releaseStorage()
{
    // A framebuffer about to be released must not stay recorded as bound; the GL call is made only
    // on the device's thread.
    if (framebuffer_ != 0 && shared_->boundFramebuffer == framebuffer_ && shared_->onDeviceThread())
    {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        shared_->boundFramebuffer = 0;
    }
    shared_->release(DeviceShared::ObjectKind::Framebuffer, framebuffer_);
    shared_->release(DeviceShared::ObjectKind::Renderbuffer, renderbuffer_);
    shared_->release(DeviceShared::ObjectKind::Texture, texture_);
    framebuffer_ = 0;
    renderbuffer_ = 0;
    texture_ = 0;
    // What was known of the depth and stencil values goes with the storage.
    content_ = {};
}

uint32_t Surface::renderbuffer()
{
    if (renderbuffer_ != 0 || !isDepth())
        return renderbuffer_;
    // Every format but D16 gets packed 24-bit depth with 8-bit stencil. A side of 0 becomes 1
    // below, as an attachment without area is incomplete.
    const GLenum storage = format_ == Format::D16 ? GL_DEPTH_COMPONENT16 : GL_DEPTH24_STENCIL8;
    glGenRenderbuffers(1, &renderbuffer_);
    glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer_);
    glRenderbufferStorage(GL_RENDERBUFFER, storage, static_cast<GLsizei>(std::max(width_, 1u)),
                          static_cast<GLsizei>(std::max(height_, 1u)));
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    return renderbuffer_;
}

uint32_t Surface::colourTexture()
{
    if (texture_ != 0 || kind_ != Kind::BackBuffer || onWindow_)
        return texture_;
    GLint previous = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
    glGenTextures(1, &texture_);
    glBindTexture(GL_TEXTURE_2D, texture_);
    // There is only one level; without this limit the default mipmapping filter would make the
    // texture incomplete for sampling.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Unsized, in the window's byte order: the copy to the window is then a
    // software rasteriser's plain copy.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, static_cast<GLsizei>(std::max(width_, 1u)),
                 static_cast<GLsizei>(std::max(height_, 1u)), 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous));
    return texture_;
}

uint32_t Surface::framebuffer()
{
    if (framebuffer_ != 0 || isDepth() || onWindow_)
        return framebuffer_;
    // The caller's binding is saved and put back, so boundFramebuffer need not change.
    GLint previous = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &previous);
    const GLuint storage = kind_ == Kind::BackBuffer ? colourTexture() : 0;
    glGenFramebuffers(1, &framebuffer_);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    if (kind_ == Kind::BackBuffer)
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, storage, 0);
    else
    {
        // The six face targets are numbered in a row: face 2 gives GL_TEXTURE_CUBE_MAP_POSITIVE_Y.
        GLenum target = kind_ == Kind::CubeFace ? GL_TEXTURE_CUBE_MAP_POSITIVE_X + face_ : GL_TEXTURE_2D;
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, target, container_->glName(), 0);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    return framebuffer_;
}

void Surface::setOnWindow(bool onWindow)
{
    if (kind_ != Kind::BackBuffer || onWindow == onWindow_)
        return;
    onWindow_ = onWindow;
    // The offscreen picture is not needed while the window holds it.
    if (onWindow_)
        releaseStorage();
}

Result Surface::lockRect(LockedRect& locked, const PixelRect* rect, uint32_t flags)
{
    PixelRect area = rect != nullptr ? *rect : PixelRect{0, 0, width_, height_};
    // Refusals leave locked untouched. Turning away empty areas also keeps the area.height() - 1
    // of the row swap from wrapping.
    if ((flags & Lock::ReadOnly) == 0 || isDepth() || !shared_->onDeviceThread() || area.right > width_ ||
        area.bottom > height_ || area.left >= area.right || area.top >= area.bottom)
        return Result::Failed;
    if (kind_ == Kind::BackBuffer)
        shared_->beforeChange(nullptr);
    else if (container_)
        shared_->beforeRead(container_.get());
    // Four bytes a pixel and no padding between rows: an area 10 wide gets a pitch of 40.
    const size_t rowBytes = static_cast<size_t>(area.width()) * 4;
    readBack_.resize(rowBytes * area.height());
    // Offscreen targets are drawn top row first, so their rows read in order;
    // the window keeps its rows from the bottom.
    const GLint y = static_cast<GLint>(onWindow_ ? height_ - area.bottom : area.top);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer());
    glReadPixels(static_cast<GLint>(area.left), y, static_cast<GLsizei>(area.width()),
                 static_cast<GLsizei>(area.height()), GL_BGRA, GL_UNSIGNED_BYTE, readBack_.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, shared_->boundFramebuffer);
    // On a window 600 high, rows 0 to 100 are read from y 500 and arrive bottom row first. They
    // are swapped from the ends inward; the middle one of an odd count stays put.
    if (onWindow_)
        for (uint32_t top = 0, bottom = area.height() - 1; top < bottom; ++top, --bottom)
            std::swap_ranges(readBack_.begin() + static_cast<ptrdiff_t>(top * rowBytes),
                             readBack_.begin() + static_cast<ptrdiff_t>((top + 1) * rowBytes),
                             readBack_.begin() + static_cast<ptrdiff_t>(bottom * rowBytes));
    locked.pitch = static_cast<int32_t>(rowBytes);
    locked.bits = readBack_.data();
    return Result::Ok;
}

Result Surface::unlockRect()
{
    // An empty area is never locked, so an empty buffer means that no lock is open.
    if (readBack_.empty())
        return Result::Failed;
    // Swapping with a fresh vector gives the memory back, which clear() would not. The bits handed
    // out by lockRect are dead from here on.
    std::vector<uint8_t>().swap(readBack_);
    return Result::Ok;
}
}
