/*
 * Renders single characters through FreeType and returns their metrics and coverage as plain
 * values to compare against. The constructor opens the library and face and fixes the pixel size;
 * each request then loads a character into the face's one glyph slot, renders it and copies the
 * bitmap out, so a result outlives the next load. FreeType errors become non-fatal gtest failures,
 * and the code after them still runs.
 */
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H
#include FT_STROKER_H

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

// What the test expects of a font, asked of FreeType directly: a face opened
// from its file (the sample one unless told) with a library of the test's own.
class FreeTypeReference
{
public:
    struct Glyph
    {
        // Set by glyph() alone; borderGlyph() leaves it 0.
        int advance = 0; // whole pixels
        int left = 0;
        int top = 0;
        int width = 0;
        int rows = 0;
        std::vector<std::uint8_t> coverage; // rows of `width` bytes

        // Outside the bitmap the coverage is 0, so a caller may walk an area larger than the
        // glyph.
        std::uint8_t at(int x, int y) const
        {
            return x >= 0 && y >= 0 && x < width && y < rows ? coverage[std::size_t(y) * width + x] : 0;
        }
    };

    static std::string samplePath() { return ORB_TEST_DATA_DIR "/../../../data/resources/engine/fonts/dejavusans.ttf"; }

    explicit FreeTypeReference(int pixelSize, const std::string& fontPath = samplePath())
    {
        EXPECT_EQ(FT_Init_FreeType(&library_), 0);
        EXPECT_EQ(FT_New_Face(library_, fontPath.c_str(), 0, &face_), 0);
        // Sizes are in 1/64 point and 72 dpi makes a point one pixel: 20 pixels become 1280. The
        // width of 0 means "same as the height".
        EXPECT_EQ(FT_Set_Char_Size(face_, 0, FT_F26Dot6(pixelSize) * 64, 72, 72), 0);
        size_ = float(pixelSize);
    }
    ~FreeTypeReference()
    {
        // The face belongs to the library and must go first; FT_Done_FreeType would release it
        // too.
        FT_Done_Face(face_);
        FT_Done_FreeType(library_);
    }
    FreeTypeReference(const FreeTypeReference&) = delete;
    FreeTypeReference& operator=(const FreeTypeReference&) = delete;

    // Scaled from design units without rounding: an ascender of 1900 in an em of 2000 gives 19 at
    // 20 pixels.
    float ascender() const { return float(face_->ascender) / float(face_->units_per_EM) * size_; }
    float lineHeight() const { return float(face_->height) / float(face_->units_per_EM) * size_; }

    Glyph glyph(wchar_t character) const
    {
        load(character);
        EXPECT_EQ(FT_Render_Glyph(face_->glyph, FT_RENDER_MODE_NORMAL), 0);
        Glyph result = fromBitmap(face_->glyph->bitmap);
        // The advance is in 1/64 pixel; the shift drops the fraction, so 704 gives 11.
        result.advance = int(face_->glyph->advance.x >> 6);
        result.left = face_->glyph->bitmap_left;
        result.top = face_->glyph->bitmap_top;
        return result;
    }

    // The outline of a character stroked with round caps and joins.
    Glyph borderGlyph(wchar_t character, float border) const
    {
        load(character);
        FT_Glyph glyph = nullptr;
        EXPECT_EQ(FT_Get_Glyph(face_->glyph, &glyph), 0);
        FT_Stroker stroker = nullptr;
        EXPECT_EQ(FT_Stroker_New(library_, &stroker), 0);
        // The radius is in 1/64 pixel too: a border of 1.5 becomes 96.
        FT_Stroker_Set(stroker, FT_Fixed(border * 64.0f), FT_STROKER_LINECAP_ROUND, FT_STROKER_LINEJOIN_ROUND, 0);
        // The last argument 1 frees the source glyph and stores its replacement in `glyph`, here
        // and in the next call, so one FT_Done_Glyph is enough.
        EXPECT_EQ(FT_Glyph_Stroke(&glyph, stroker, 1), 0);
        EXPECT_EQ(FT_Glyph_To_Bitmap(&glyph, FT_RENDER_MODE_NORMAL, nullptr, 1), 0);
        FT_Stroker_Done(stroker);
        const auto* bitmapGlyph = reinterpret_cast<FT_BitmapGlyph>(glyph);
        Glyph result = fromBitmap(bitmapGlyph->bitmap);
        result.left = bitmapGlyph->left;
        result.top = bitmapGlyph->top;
        FT_Done_Glyph(glyph);
        return result;
    }

private:
    void load(wchar_t character) const
    {
        EXPECT_EQ(FT_Load_Glyph(face_, FT_Get_Char_Index(face_, FT_ULong(character)), FT_LOAD_DEFAULT), 0);
    }

    static Glyph fromBitmap(const FT_Bitmap& bitmap)
    {
        Glyph result;
        result.width = int(bitmap.width);
        result.rows = int(bitmap.rows);
        result.coverage.resize(std::size_t(result.width) * result.rows);
        // Copied row by row because `pitch` may exceed the width; the result has no padding.
        for (int y = 0; y < result.rows; ++y)
            std::memcpy(&result.coverage[std::size_t(y) * result.width],
                        bitmap.buffer + std::ptrdiff_t(y) * bitmap.pitch, std::size_t(result.width));
        return result;
    }

    FT_Library library_ = nullptr;
    FT_Face face_ = nullptr;
    float size_ = 0.0f;
};
