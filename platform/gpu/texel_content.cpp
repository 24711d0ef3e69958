#include "platform/gpu/texel_content.h"

#include <algorithm>
#include <cstring>

namespace Platform::Gpu
{
namespace
{
int alphaByteOf(Format format)
{
    switch (format)
    {
    case Format::A8R8G8B8:
        return 3;
    case Format::A8:
        return 0;
    default:
        return -1;
    }
}
}

TexelContent::TexelContent(Format format)
    : texelBytes_(std::min<uint32_t>(bytesPerElement(format), 4)), alphaByte_(alphaByteOf(format)),
      significantBytes_(format == Format::X8R8G8B8 ? 3 : texelBytes_), everyAlphaWhole_(alphaByte_ < 0)
{
}

void TexelContent::uploaded(const PixelRect& area, uint32_t levelWidth, uint32_t levelHeight, const uint8_t* bits,
                            size_t pitch)
{
    const Scan found = scan(area, bits, pitch);
    const bool whole = area.left == 0 && area.top == 0 && area.right >= levelWidth && area.bottom >= levelHeight;
    if (alphaByte_ >= 0)
        everyAlphaWhole_ = found.everyAlphaWhole && (whole || everyAlphaWhole_);
    allTexelsAlike_ = found.allTexelsAlike && (whole || (allTexelsAlike_ && found.first == texel_));
    texel_ = found.first;
}

void TexelContent::drawnInto()
{
    everyAlphaWhole_ = alphaByte_ < 0;
    allTexelsAlike_ = false;
}

TexelContent::Scan TexelContent::scan(const PixelRect& area, const uint8_t* bits, size_t pitch) const
{
    Scan found;
    if (texelBytes_ == 0 || area.right <= area.left || area.bottom <= area.top)
        return {false, false, {}};
    std::memcpy(found.first.data(), bits, significantBytes_);
    for (uint32_t row = 0; row < area.height(); ++row)
    {
        const uint8_t* texel = bits + row * pitch;
        for (uint32_t column = 0; column < area.width(); ++column, texel += texelBytes_)
        {
            if (alphaByte_ >= 0 && texel[alphaByte_] != 255)
                found.everyAlphaWhole = false;
            if (found.allTexelsAlike && std::memcmp(texel, found.first.data(), significantBytes_) != 0)
                found.allTexelsAlike = false;
            if (!found.allTexelsAlike && (!found.everyAlphaWhole || alphaByte_ < 0))
                return found;
        }
    }
    return found;
}
}
