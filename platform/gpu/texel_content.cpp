/*
 * Learns two facts about a texture from the bytes uploaded into it, so that a caller can ask about
 * them without reading texels back. An upload goes through one scan, row by row, that stops once
 * neither answer can matter any more. An upload covering the level replaces what was known, while
 * a partial one can only keep or clear it. Drawing clears it, apart from the alpha answer of a
 * format without an alpha byte, which stays true.
 */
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
    // The 32-bit value lies in memory as blue, green, red, alpha, so alpha is the last byte.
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
    // With a level known to be all 0, a partial upload of 0 keeps the flag and one of 7 clears it,
    // though that part is uniform in itself.
    allTexelsAlike_ = found.allTexelsAlike && (whole || (allTexelsAlike_ && found.first == texel_));
    // Once the flag is false this value is not consulted again until an upload of the whole level
    // sets both.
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
    // For X8R8G8B8 only three bytes are copied and the fourth stays zero, so the unused byte
    // cannot make two equal colours differ when uploaded() compares them.
    std::memcpy(found.first.data(), bits, significantBytes_);
    for (uint32_t row = 0; row < area.height(); ++row)
    {
        const uint8_t* texels = bits + row * pitch;
        if (found.allTexelsAlike)
            found.allTexelsAlike = rowAlike(texels, area.width(), found.first);
        if (found.everyAlphaWhole && alphaByte_ >= 0)
            found.everyAlphaWhole = everyAlphaWholeIn(texels, area.width());
        // Without an alpha byte the alpha result is ignored by uploaded(), so the first differing
        // texel is enough to stop.
        if (!found.allTexelsAlike && (!found.everyAlphaWhole || alphaByte_ < 0))
            return found;
    }
    return found;
}

bool TexelContent::rowAlike(const uint8_t* texels, uint32_t count, const std::array<uint8_t, 4>& first) const
{
    if (significantBytes_ == texelBytes_)
    {
        // Each byte equal to the one a texel further on: the row repeats its
        // first texel (one memcmp rather than one a texel: fonts clear
        // whole rows of their textures).
        const size_t bytes = size_t(count) * texelBytes_;
        // For three 4-byte texels, bytes 0 to 7 are compared with bytes 4 to 11; a single texel
        // compares zero bytes and passes.
        return std::memcmp(texels, first.data(), texelBytes_) == 0 &&
               std::memcmp(texels, texels + texelBytes_, bytes - texelBytes_) == 0;
    }
    // Here the unused byte may vary between equal texels, so the whole-row comparison would give
    // false differences.
    for (uint32_t column = 0; column < count; ++column, texels += texelBytes_)
        if (std::memcmp(texels, first.data(), significantBytes_) != 0)
            return false;
    return true;
}

bool TexelContent::everyAlphaWholeIn(const uint8_t* texels, uint32_t count) const
{
    for (const uint8_t* alpha = texels + alphaByte_; count > 0; --count, alpha += texelBytes_)
        if (*alpha != 255)
            return false;
    return true;
}
}
