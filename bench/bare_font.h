#pragma once

#include "bench/bare_glyph_atlas.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_STROKER_H

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

// A TrueType face read whole from the virtual file system, at one pixel
// size, optionally outlined: bare FreeType rendering each character the first
// time it is asked for into the glyph atlases.
class BareFont
{
public:
    struct Glyph
    {
        int x = 0; // top-left pixel in its atlas
        int y = 0;
        int width = 0;
        int rows = 0;
        int advance = 0; // of the plain glyph
        int left = 0;    // bearings of the plain glyph
        int negTop = 0;
    };

    // The face, size and border a font description names in its <ttf>
    // element, as the engine reads them; an unreadable description, file or
    // face leaves ok() false.
    BareFont(FT_Library library, const std::string& description);
    ~BareFont();
    BareFont(const BareFont&) = delete;
    BareFont& operator=(const BareFont&) = delete;

    bool ok() const { return face_ != nullptr; }
    float lineHeight() const { return lineHeight_; }
    float border() const { return border_; }
    // Null when the character cannot be rendered.
    const Glyph* glyph(wchar_t character) { return find(character).first; }
    const Glyph* outline(wchar_t character) { return find(character).second; }
    // Moves new glyph images to the textures.
    void upload();

private:
    using Entry = std::pair<const Glyph*, const Glyph*>;

    void open(const char* path, int size, float border);
    Entry find(wchar_t character);
    Entry add(wchar_t character);

    FT_Library library_;
    std::unique_ptr<std::uint8_t[]> bytes_;
    FT_Face face_ = nullptr;
    FT_Stroker stroker_ = nullptr;
    float border_ = 0.0f;
    float lineHeight_ = 0.0f;
    BareGlyphAtlas plainAtlas_;
    std::optional<BareGlyphAtlas> outlineAtlas_;
    std::unordered_map<wchar_t, Glyph> plain_;
    std::unordered_map<wchar_t, Glyph> outlines_;
};
