#include "platform/gpu/surface.h"

#include "platform/gpu/device_shared.h"
#include "platform/gpu/texture.h"

#include <epoxy/gl.h>


namespace Platform::Gpu
{
Surface::Surface(std::shared_ptr<DeviceShared> shared, Kind kind, uint32_t width, uint32_t height, Format format,
                 std::shared_ptr<BaseTexture> container, uint32_t face, uint32_t renderbuffer)
    : shared_(std::move(shared)), kind_(kind), width_(width), height_(height), format_(format),
      container_(std::move(container)), face_(face), renderbuffer_(renderbuffer)
{
}

Surface::~Surface()
{
    if (framebuffer_ != 0 && shared_->boundFramebuffer == framebuffer_ && shared_->onDeviceThread())
    {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        shared_->boundFramebuffer = 0;
    }
    shared_->release(DeviceShared::ObjectKind::Framebuffer, framebuffer_);
    shared_->release(DeviceShared::ObjectKind::Renderbuffer, renderbuffer_);
}

uint32_t Surface::framebuffer()
{
    if (framebuffer_ != 0 || isDepth())
        return framebuffer_;
    GLint previous = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &previous);
    glGenFramebuffers(1, &framebuffer_);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    if (kind_ == Kind::BackBuffer)
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, renderbuffer_);
    else
    {
        GLenum target = kind_ == Kind::CubeFace ? GL_TEXTURE_CUBE_MAP_POSITIVE_X + face_ : GL_TEXTURE_2D;
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, target, container_->glName(), 0);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    return framebuffer_;
}

Result Surface::lockRect(LockedRect& locked, const PixelRect* rect, uint32_t flags)
{
    PixelRect area = rect != nullptr ? *rect : PixelRect{0, 0, width_, height_};
    if ((flags & Lock::ReadOnly) == 0 || isDepth() || !shared_->onDeviceThread() || area.right > width_ ||
        area.bottom > height_ || area.left >= area.right || area.top >= area.bottom)
        return Result::Failed;
    // Targets are drawn top row first, so rows read in order.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer());
    const size_t rowBytes = static_cast<size_t>(area.width()) * 4;
    readBack_.resize(rowBytes * area.height());
    glReadPixels(static_cast<GLint>(area.left), static_cast<GLint>(area.top), static_cast<GLsizei>(area.width()),
                 static_cast<GLsizei>(area.height()), GL_BGRA, GL_UNSIGNED_BYTE, readBack_.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, shared_->boundFramebuffer);
    locked.pitch = static_cast<int32_t>(rowBytes);
    locked.bits = readBack_.data();
    return Result::Ok;
}

Result Surface::unlockRect()
{
    if (readBack_.empty())
        return Result::Failed;
    std::vector<uint8_t>().swap(readBack_);
    return Result::Ok;
}
}
