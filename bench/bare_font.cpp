/*
 * Loads a TrueType face named by a small XML description and rasterises characters with FreeType
 * the first time they are asked for. The constructor parses the description and opens the face;
 * find() returns cached glyphs and hands unknown characters to add(), which fills the atlases, and
 * upload() passes these on. A positive border adds a second atlas of stroked outlines. If loading
 * fails, face_ stays null and characters give empty entries.
 */
#include "bench/bare_font.h"

#include FT_GLYPH_H

#include <physfs.h>
#include <tinyxml.h>

#include <cstdlib>

BareFont::BareFont(FT_Library library, const std::string& description) : library_(library)
{
    TiXmlDocument document;
    document.Parse(description.c_str());
    const TiXmlElement* ttf =
        document.Error() || !document.RootElement() ? nullptr : document.RootElement()->FirstChildElement("ttf");
    const char* src = ttf ? ttf->Attribute("src") : nullptr;
    const char* size = ttf ? ttf->Attribute("size") : nullptr;
    const char* border = ttf ? ttf->Attribute("border") : nullptr;
    // Without src or size no face is opened. The size is cut to a whole number, so "18.5" opens at
    // 18, and a missing border means none.
    if (src && size)
        open(src, int(std::strtof(size, nullptr)), border ? std::strtof(border, nullptr) : 0.0f);
}

void BareFont::open(const char* path, int size, float border)
{
    border_ = border;
    if (border > 0.0f)
        outlineAtlas_.emplace();
    PHYSFS_File* file = PHYSFS_openRead(path);
    if (!file)
        return;
    const PHYSFS_sint64 length = PHYSFS_fileLength(file);
    // FreeType does not copy a memory face's data, so the buffer is a member and has to outlive
    // face_.
    bytes_ = std::make_unique_for_overwrite<std::uint8_t[]>(std::size_t(length > 0 ? length : 0));
    const bool read = length > 0 && PHYSFS_readBytes(file, bytes_.get(), PHYSFS_uint64(length)) == length;
    PHYSFS_close(file);
    if (!read || FT_New_Memory_Face(library_, bytes_.get(), FT_Long(length), 0, &face_) != 0)
    {
        face_ = nullptr;
        return;
    }
    // Sizes are in 1/64 point, and at 72 dpi a point is a pixel: size 20 is passed as 1280.
    FT_Set_Char_Size(face_, 0, FT_F26Dot6(size) * 64, 72, 72);
    lineHeight_ = float(face_->height) / float(face_->units_per_EM) * float(size);
    if (border > 0.0f && FT_Stroker_New(library_, &stroker_) == 0)
        FT_Stroker_Set(stroker_, FT_Fixed(border * 64.0f), FT_STROKER_LINECAP_ROUND, FT_STROKER_LINEJOIN_ROUND, 0);
}

BareFont::~BareFont()
{
    // The members, bytes_ among them, are destroyed after this body, so the face is closed while
    // its data still exists. The library came from the caller and is not closed here.
    if (stroker_)
        FT_Stroker_Done(stroker_);
    if (face_)
        FT_Done_Face(face_);
}

BareFont::Entry BareFont::find(wchar_t character)
{
    const auto known = plain_.find(character);
    if (known == plain_.end())
        return add(character);
    const auto outline = outlines_.find(character);
    return {&known->second, outline == outlines_.end() ? nullptr : &outline->second};
}

// A character that fails before it is stored in plain_ is not remembered, so the next find() tries
// it again.
BareFont::Entry BareFont::add(wchar_t character)
{
    if (FT_Load_Char(face_, FT_ULong(character), FT_LOAD_DEFAULT) != 0)
        return {};
    FT_Glyph outline = nullptr;
    // The outline has to be copied before FT_Render_Glyph turns the slot's content into a bitmap.
    if (stroker_ && FT_Get_Glyph(face_->glyph, &outline) != 0)
        return {};
    const FT_GlyphSlot slot = face_->glyph;
    FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL);
    Glyph plain;
    plain.width = int(slot->bitmap.width);
    plain.rows = int(slot->bitmap.rows);
    plain.advance = int(slot->advance.x >> 6);
    plain.left = slot->bitmap_left;
    plain.negTop = -slot->bitmap_top;
    BareGlyphAtlas::Place place;
    if (!plainAtlas_.add(slot->bitmap.buffer, plain.width, plain.rows, slot->bitmap.pitch, place))
    {
        FT_Done_Glyph(outline);
        return {};
    }
    plain.x = place.x;
    plain.y = place.y;
    const Glyph* added = &(plain_[character] = plain);
    if (!stroker_)
        return {added, nullptr};

    // The final 1 here and in the next call makes FreeType free the glyph it replaces, leaving one
    // to release.
    FT_Glyph_Stroke(&outline, stroker_, 1);
    FT_Glyph_To_Bitmap(&outline, FT_RENDER_MODE_NORMAL, nullptr, 1);
    const FT_Bitmap& bitmap = reinterpret_cast<FT_BitmapGlyph>(outline)->bitmap;
    Glyph border = plain;
    border.width = int(bitmap.width);
    border.rows = int(bitmap.rows);
    const bool placed = outlineAtlas_->add(bitmap.buffer, border.width, border.rows, bitmap.pitch, place);
    FT_Done_Glyph(outline);
    // The plain glyph is already stored, so later finds return it with a null outline too.
    if (!placed)
        return {added, nullptr};
    border.x = place.x;
    border.y = place.y;
    return {added, &(outlines_[character] = border)};
}

void BareFont::upload()
{
    plainAtlas_.upload();
    if (outlineAtlas_)
        outlineAtlas_->upload();
}
