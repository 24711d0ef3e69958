/*
 * Makes the cube texture and depth surface of a cubic render target and binds the cube to a
 * texture stage. An update drops the old pair first, then ends with both objects in place and
 * true, or with neither and false.
 */
#include "engine/internals/engine_dx/texture_frame_cubic_dx.h"

#include "engine/internals/engine_dx/render_system_dx.h"
#include "engine/internals/logger/logger.h"
#include "platform/gpu/device.h"

namespace Gpu = Platform::Gpu;

TextureFrameCubicDX::TextureFrameCubicDX(const CrcString& name) : TextureFrameCubic(name) {}

void TextureFrameCubicDX::bind(std::uint32_t stage)
{
    RenderSystemDX::instance()->getDevice()->setTexture(stage, cubeTex_);
}

bool TextureFrameCubicDX::updateRenderTargetImpl(std::uint32_t edgeLength, TextureFormat format)
{
    cubeTex_.reset();
    depthStencil_.reset();
    Gpu::Device& device = *RenderSystemDX::instance()->getDevice();
    const auto platformFormat = Gpu::Format(RenderSystemDX::instance()->getPlatformFormat(format));
    cubeTex_ = device.createCubeTexture(edgeLength, 1, Gpu::Usage::RenderTarget, platformFormat, Gpu::Pool::Default);
    if (!cubeTex_)
    {
        ORB_LOG_ERROR("Error while creating cubic render target \"%s\" (side %d)", getName().text.c_str(),
                      int(edgeLength));
        return false;
    }
    // One depth surface with the size of a face is made for the whole cube, not one for each face.
    depthStencil_ = device.createDepthStencilSurface(edgeLength, edgeLength, Gpu::Format::D16);
    if (!depthStencil_)
    {
        ORB_LOG_ERROR("Error while creating depth stencil buffer for cubic render target \"%s\" (side %d)",
                      getName().text.c_str(), int(edgeLength));
        // A cube without its depth surface is not kept, so that bind does not hand out a half-made
        // target.
        cubeTex_.reset();
        return false;
    }
    setUsage(TU_RenderTarget);
    return true;
}
