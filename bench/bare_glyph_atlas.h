#pragma once

#include <epoxy/gl.h>

#include <cstdint>
#include <vector>

// A 512 by 512 single-channel texture of glyph images and its copy in
// memory. Images are packed in rows from the top left, 2 pixels apart, as the
// engine packs them (a row ends where the next power of two of the width
// would not fit), so both give the same coordinates. upload() moves the rows
// written since the last upload to the texture in one call.
class BareGlyphAtlas
{
public:
    static constexpr int Size = 512;

    struct Place
    {
        int x = 0;
        int y = 0;
    };

    BareGlyphAtlas();
    ~BareGlyphAtlas();
    BareGlyphAtlas(const BareGlyphAtlas&) = delete;
    BareGlyphAtlas& operator=(const BareGlyphAtlas&) = delete;

    // Copies an 8-bit image (rows `pitch` bytes apart); false when it does not fit.
    bool add(const std::uint8_t* image, int width, int rows, int pitch, Place& place);
    void upload();

private:
    std::vector<std::uint8_t> pixels_;
    GLuint texture_ = 0;
    int x_ = 0;
    int y_ = 0;
    int rowHeight_ = 0;
    int dirtyTop_ = Size;
    int dirtyBottom_ = 0;
};
