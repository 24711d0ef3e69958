#pragma once

#include "engine/internals/engine/image_data.h"
#include "engine/internals/engine/texture_frame_plain.h"
#include "engine/internals/engine_dx/render_system_dx.h"
#include "platform/gpu/surface.h"
#include "platform/gpu/texture.h"

#include <memory>
#include <optional>

// A plain frame on the device: a texture with one level; dynamic frames keep
// a system-memory copy that receives all writes, render targets their colour
// surface (whose framebuffer lives as long as it does) and a depth-stencil
// surface.
class TextureFramePlainDX final : public TextureFramePlain, public RenderSystemDXCallback
{
public:
    explicit TextureFramePlainDX(const CrcString& name);
    ~TextureFramePlainDX() override;

    void bind(std::uint32_t stage) override;

    void updateCommonImpl(std::uint32_t width, std::uint32_t height, TextureFormat format, TextureUsage usage,
                          const std::uint8_t* data, std::uint32_t dataSize) override;
    void updateFromDDSImpl(const std::uint8_t* data, std::uint32_t dataSize) override;
    bool updateContentImpl(const std::uint8_t* data, std::uint32_t dataSize, const std::optional<Rect>& rect) override;
    void synchronizeImpl() override;

    void beforeDeviceReset() override;
    void afterDeviceReset() override;

    // The picture loader's steps: the texture made for the picture on the
    // main thread, the picture checked against it on a loader thread and
    // uploaded straight from its rows on the main thread. The check refuses
    // (false, with the reason logged) a picture that does not match the
    // texture; upload takes only a picture that passed it.
    bool create(const ImageData& imageData);
    bool matches(const ImageData& imageData) const;
    bool upload(const ImageData& imageData);
    // Converts the picture to the fallback format when the device cannot take its own.
    void validateFormat(ImageData& imageData);

    const std::shared_ptr<Platform::Gpu::Texture>& getDeviceTexture() const { return tex_; }
    const std::shared_ptr<Platform::Gpu::Surface>& getRenderSurface() const { return renderSurface_; }
    const std::shared_ptr<Platform::Gpu::Surface>& getDepthStencil() const { return depthStencil_; }
    std::optional<TextureFormat> getValidatedFormat() const { return validatedFormat_; }

private:
    void releaseDeviceObjects();

    std::shared_ptr<Platform::Gpu::Texture> tex_;
    std::shared_ptr<Platform::Gpu::Texture> sysmemTex_;
    std::shared_ptr<Platform::Gpu::Surface> renderSurface_;
    std::shared_ptr<Platform::Gpu::Surface> depthStencil_;
    std::optional<TextureFormat> nativeFormat_;
    std::optional<TextureFormat> validatedFormat_;
};
