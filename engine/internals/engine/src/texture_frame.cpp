/*
 * Replaces a pixel format that the render system can't use with a four-byte one and expands the
 * caller's pixels into a new buffer. Alpha-only data becomes white pixels with that alpha, and
 * three-byte pixels gain an opaque fourth byte. The result is true when the format was changed.
 */
#include "engine/internals/engine/texture_frame.h"

#include "engine/internals/engine/render_system.h"
#include "engine/internals/logger/logger.h"

#include <algorithm>

bool TextureFrame::validateTextureData(std::unique_ptr<std::uint8_t[]>& buffer, const std::uint8_t* data,
                                       std::uint32_t dataSize, TextureUsage usage, TextureFormat format,
                                       std::uint32_t width, std::uint32_t height, TextureFormat& outFormat,
                                       std::uint32_t& outDataSize)
{
    outFormat = format;
    outDataSize = dataSize;
    buffer.reset();

    if (RenderSystem::instance()->isFormatSupported(usage, format))
        return false;

    const std::size_t pixelCount = std::size_t(width) * height;
    if (format == TF_A8)
    {
        // Without data the format still changes, but the buffer stays empty and outDataSize keeps
        // the caller's size.
        outFormat = TF_A8R8G8B8;
        if (data)
        {
            outDataSize = std::uint32_t(pixelCount * 4);
            buffer.reset(new std::uint8_t[outDataSize]());
            // Data shorter than the picture leaves the rest at zero: a 2x2 picture with 3 bytes
            // gives 16 bytes, the last 4 of them 0.
            const std::size_t available = std::min<std::size_t>(pixelCount, dataSize);
            for (std::size_t i = 0; i < available; ++i)
            {
                std::uint8_t* pixel = buffer.get() + i * 4;
                pixel[0] = pixel[1] = pixel[2] = 0xFF;
                pixel[3] = data[i];
            }
        }
        return true;
    }
    if (format == TF_R8G8B8)
    {
        outFormat = TF_X8R8G8B8;
        if (data)
        {
            outDataSize = std::uint32_t(pixelCount * 4);
            buffer.reset(new std::uint8_t[outDataSize]());
            // A trailing part of a pixel is dropped: 7 bytes hold two whole pixels.
            const std::size_t available = std::min<std::size_t>(pixelCount, dataSize / 3);
            for (std::size_t i = 0; i < available; ++i)
            {
                std::uint8_t* pixel = buffer.get() + i * 4;
                pixel[0] = data[i * 3];
                pixel[1] = data[i * 3 + 1];
                pixel[2] = data[i * 3 + 2];
                pixel[3] = 0xFF;
            }
        }
        return true;
    }
    ORB_NOENTRY();
    return false;
}
