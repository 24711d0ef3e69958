/*
 * Packs 8-bit images into rows of a memory copy, then sends the band of changed rows to the
 * texture. add() writes memory alone, so a new image shows only after upload().
 */
#include "bench/bare_glyph_atlas.h"

#include <algorithm>
#include <cstring>

namespace
{
constexpr int kSpacing = 2;

int nextPowerOfTwo(int value)
{
    int p = value > 0 ? 1 : 0;
    while (p < value)
        p <<= 1;
    return p;
}
} // namespace

BareGlyphAtlas::BareGlyphAtlas() : pixels_(std::size_t(Size) * Size, 0)
{
    glGenTextures(1, &texture_);
    glBindTexture(GL_TEXTURE_2D, texture_);
    // The default minifying filter wants mipmaps; without this limit the single level would leave
    // the texture incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, Size, Size, 0, GL_RED, GL_UNSIGNED_BYTE, pixels_.data());
}

BareGlyphAtlas::~BareGlyphAtlas()
{
    glDeleteTextures(1, &texture_);
}

bool BareGlyphAtlas::add(const std::uint8_t* image, int width, int rows, int pitch, Place& place)
{
    // A 20-pixel-wide image counts as 32, so at x_ 480 it starts a new row: 480 + 32 reaches 512.
    if (x_ + nextPowerOfTwo(width) >= Size)
    {
        x_ = 0;
        y_ += rowHeight_ + kSpacing;
        rowHeight_ = 0;
    }
    if (y_ + rows >= Size)
        return false;
    place = {x_, y_};
    for (int row = 0; row < rows; ++row)
        std::memcpy(&pixels_[std::size_t(y_ + row) * Size + std::size_t(x_)], image + std::ptrdiff_t(row) * pitch,
                    std::size_t(width));
    if (rows > 0)
    {
        dirtyTop_ = std::min(dirtyTop_, y_);
        dirtyBottom_ = std::max(dirtyBottom_, y_ + rows);
    }
    rowHeight_ = std::max(rowHeight_, rows);
    x_ += width + kSpacing;
    return true;
}

void BareGlyphAtlas::upload()
{
    if (dirtyTop_ >= dirtyBottom_)
        return;
    glBindTexture(GL_TEXTURE_2D, texture_);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, dirtyTop_, Size, dirtyBottom_ - dirtyTop_, GL_RED, GL_UNSIGNED_BYTE,
                    &pixels_[std::size_t(dirtyTop_) * Size]);
    // An inverted band means nothing to send, and the next add() narrows it with min and max.
    dirtyTop_ = Size;
    dirtyBottom_ = 0;
}
