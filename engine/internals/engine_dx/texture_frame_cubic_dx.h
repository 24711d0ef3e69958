#pragma once

#include "engine/internals/engine/texture_frame_cubic.h"
#include "platform/gpu/surface.h"
#include "platform/gpu/texture.h"

#include <memory>

// A cube render target on the device. The device keeps its textures across
// a reset, so the frame needs no reset handling of its own.
class TextureFrameCubicDX : public TextureFrameCubic
{
public:
    explicit TextureFrameCubicDX(const CrcString& name);

    void bind(std::uint32_t stage) override;
    bool updateRenderTargetImpl(std::uint32_t edgeLength, TextureFormat format) override;

    const std::shared_ptr<Platform::Gpu::CubeTexture>& getDeviceTexture() const { return cubeTex_; }
    const std::shared_ptr<Platform::Gpu::Surface>& getDepthStencil() const { return depthStencil_; }

private:
    std::shared_ptr<Platform::Gpu::CubeTexture> cubeTex_;
    std::shared_ptr<Platform::Gpu::Surface> depthStencil_;
};
