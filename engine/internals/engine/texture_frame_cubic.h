/*
 * Narrows a texture frame to the cube-map kind: asCubic, null in the base class, returns the
 * object itself, and the platform layer implements the creation of the target.
 */
#pragma once

#include "engine/internals/engine/texture_frame.h"

#include <cstdint>

// A cube-map render target.
class TextureFrameCubic : public TextureFrame
{
public:
    using TextureFrame::TextureFrame;

    TextureFrameCubic* asCubic() override { return this; }
    // One edge length is enough, as the faces of a cube map are square and equal in size.
    virtual bool updateRenderTargetImpl(std::uint32_t edgeLength, TextureFormat format) = 0;

protected:
    using TextureFrame::setUsage;
};
