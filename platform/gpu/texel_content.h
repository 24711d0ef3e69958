#pragma once

#include "platform/gpu/gpu_types.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace Platform::Gpu
{
// What is known of a texture's texels, learnt from what is uploaded into it:
// whether every alpha is whole (255, or a format without alpha) and whether
// every texel is the same. A draw may take a cheaper way that changes no pixel
// on that knowledge, so anything not known for sure reads as false: a part
// uploaded after the whole only keeps what it agrees with, and texels drawn
// by the device are not known.
class TexelContent
{
public:
    explicit TexelContent(Format format);

    // Texels of area (within a level of levelWidth by levelHeight) written
    // from bits, rows pitch bytes apart.
    void uploaded(const PixelRect& area, uint32_t levelWidth, uint32_t levelHeight, const uint8_t* bits, size_t pitch);
    void drawnInto();

    bool everyAlphaWhole() const { return everyAlphaWhole_; }
    bool allTexelsAlike() const { return allTexelsAlike_; }

private:
    struct Scan
    {
        bool everyAlphaWhole = true;
        bool allTexelsAlike = true;
        std::array<uint8_t, 4> first{};
    };
    Scan scan(const PixelRect& area, const uint8_t* bits, size_t pitch) const;
    // Whether a row of count texels repeats first, and whether each alpha in it is whole.
    bool rowAlike(const uint8_t* texels, uint32_t count, const std::array<uint8_t, 4>& first) const;
    bool everyAlphaWholeIn(const uint8_t* texels, uint32_t count) const;

    uint32_t texelBytes_;
    // The byte that a texel's alpha is read from; none when the format has no alpha.
    int alphaByte_;
    // Bytes that make a texel's colour (an X8 format's unused byte is left out).
    uint32_t significantBytes_;
    bool everyAlphaWhole_;
    bool allTexelsAlike_ = false;
    std::array<uint8_t, 4> texel_{}; // the one texel while all are alike
};
}
