// Text drawn for real and read back, compared with glyph bitmaps FreeType
// renders here, placed by the layout rules: pen on the baseline, image at
// its bearings, outlines shifted up and left by the whole border width.
#include "engine/internals/engine/scene2d.h"
#include "engine/internals/engine/scene_camera_ortho.h"
#include "engine/internals/engine/scene_text_ex.h"
#include "engine/internals/engine/tests/expected_glyph_picture.h"
#include "engine/internals/engine/tests/text_test_world.h"
#include "engine/internals/engine_dx/texture_frame_plain_dx.h"
#include "platform/gpu/texture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

namespace
{
// Passed to both the engine font and the FreeType reference; the two must agree or the bitmaps
// cannot match.
constexpr int kSize = 16;
// Whole pixels, so the outline shift below is exactly 2; a fraction would be rounded down by the
// floor.
constexpr float kBorder = 2.0f;

class TextDrawingTest : public ::testing::Test
{
protected:
    TextDrawingTest() { font_ = TextTestWorld::sampleFont("drawn", kSize, kBorder); }

    // Pen positions of a one-line text starting at x0, from FreeType's advances.
    std::vector<int> penPositions(const std::wstring& text, int x0) const
    {
        std::vector<int> pens;
        int pen = x0;
        for (const wchar_t c : text)
        {
            // The pen is stored before the advance is added, so an entry is where its own
            // character starts. With advances of 12 and 9 from 100, the pens are 100 and 112, and
            // the final 121 is not stored. Only the advances count; no kerning between pairs is
            // added.
            pens.push_back(pen);
            pen += reference_.glyph(c).advance;
        }
        return pens;
    }

    FontPtr font_;
    FreeTypeReference reference_{kSize};
};

// The texels of a font texture on the device, rows of Font::TextureSize bytes.
std::vector<std::uint8_t> deviceTexels(Texture* texture)
{
    // A null texture, a frame of another type, a missing device texture or a failed lock all end
    // in an empty vector, which the caller catches by comparing sizes.
    auto* frame = texture ? dynamic_cast<TextureFramePlainDX*>(texture->getCore()->getFrame(0)) : nullptr;
    const std::shared_ptr<Platform::Gpu::Texture> device = frame ? frame->getDeviceTexture() : nullptr;
    Platform::Gpu::LockedRect locked;
    if (!device || !Platform::Gpu::succeeded(device->lockRect(0, locked, nullptr, Platform::Gpu::Lock::ReadOnly)))
        return {};
    const auto* bits = static_cast<const std::uint8_t*>(locked.bits);
    std::vector<std::uint8_t> texels(std::size_t(Font::TextureSize) * Font::TextureSize);
    // Copied row by row because the locked pitch can be larger than the row itself. The copy has
    // to finish before the unlock, after which the locked pointer is no longer valid.
    for (int y = 0; y < Font::TextureSize; ++y)
        std::memcpy(&texels[std::size_t(y) * Font::TextureSize], bits + std::ptrdiff_t(y) * locked.pitch,
                    Font::TextureSize);
    device->unlockRect(0);
    return texels;
}

TEST_F(TextDrawingTest, TextWithAndWithoutBorder)
{
    // Must spell the same text as the string given to the scene object, since the expected picture
    // is built from this one.
    const std::wstring word = L"Hog";
    for (const bool borders : {false, true})
    {
        SCOPED_TRACE(borders ? "with border" : "without border");
        Scene2d scene("text", RenderTestWorld::window());
        SceneText* text = scene.createText("t");
        scene.getWorld().attachChild(*text);
        text->setFont(font_);
        text->setTextAndColor("Hog", 0xFFFFFF00u);
        text->setDrawBorders(borders);
        text->setBorderColor(0xFF0000FFu);
        text->setPosition(Vector3(100.0f, 100.0f, 0.0f));
        scene.update(0.0f);
        const std::shared_ptr<DrawingTest::SceneCaptureStage> frame = DrawingTest::drawFrame(scene);

        ExpectedGlyphPicture expected(60, 60, 200, 80);
        const std::vector<int> pens = penPositions(word, 100);
        // Outlines of the whole word go in before the first letter, so an outline reaching into
        // its neighbour stays beneath that letter's fill.
        if (borders)
            for (std::size_t i = 0; i < word.size(); ++i)
            {
                // The outline is placed by the plain glyph's bearings, not its own. Being 2 pixels
                // thick, it starts 2 pixels further left and higher, which centres the plain image
                // inside it.
                const FreeTypeReference::Glyph plain = reference_.glyph(word[i]);
                const int shift = int(std::floor(kBorder));
                expected.blend(reference_.borderGlyph(word[i], kBorder), pens[i] + plain.left - shift,
                               100 - plain.top - shift, 0x0000FF, 1.0f);
            }
        for (std::size_t i = 0; i < word.size(); ++i)
        {
            const FreeTypeReference::Glyph glyph = reference_.glyph(word[i]);
            // The top bearing counts upwards from the baseline while screen y grows downwards,
            // hence the subtraction from 100.
            expected.blend(glyph, pens[i] + glyph.left, 100 - glyph.top, 0xFFFF00, 1.0f);
        }
        EXPECT_EQ(expected.countDifferences(*frame, 2), 0);
    }
}

// Each glyph's coverage is where it was packed, with zeros around it down to
// the gap under the lowest glyphs and in the last row (the top row's
// neighbour for a sampler that wraps), so filtering at glyph edges reads no
// stray texel. The glyphs fill more than one row of each texture.
TEST_F(TextDrawingTest, FontTexturesHoldTheGlyphsAmongZeros)
{
    const FontPtr font = TextTestWorld::sampleFont("packed", kSize, kBorder);
    std::wstring characters;
    // Runs from '!' to '~', the 94 visible ASCII characters, enough to spill into a second row of
    // the texture.
    for (wchar_t c = L'!'; c <= L'~'; ++c)
        characters += c;
    for (const bool borders : {false, true})
    {
        SCOPED_TRACE(borders ? "borders" : "characters");
        std::vector<std::uint8_t> expected(std::size_t(Font::TextureSize) * Font::TextureSize, 0);
        int lowest = 0;
        int firstRowY = -1;
        int lastRowY = 0;
        for (const wchar_t c : characters)
        {
            const Font::GlyphDesc* glyph = borders ? font->getBorderGlyphDesc(c) : font->getGlyphDesc(c);
            ASSERT_NE(glyph, nullptr);
            const FreeTypeReference::Glyph image = borders ? reference_.borderGlyph(c, kBorder) : reference_.glyph(c);
            // Builds the texture as it should look: glyph coverage at the packed position, and
            // zero elsewhere from the initial fill. Stray texels between glyphs therefore show up
            // as differences.
            for (int y = 0; y < image.rows; ++y)
                for (int x = 0; x < image.width; ++x)
                    expected[std::size_t(glyph->y + y) * Font::TextureSize + glyph->x + x] = image.at(x, y);
            // One past the bottom row of the lowest glyph so far, so it can serve directly as an
            // exclusive bound.
            lowest = std::max(lowest, glyph->y + glyph->rows);
            // A negative value means no glyph has been seen yet; after that the first glyph's row
            // is kept.
            firstRowY = firstRowY < 0 ? glyph->y : firstRowY;
            lastRowY = glyph->y;
        }
        ASSERT_GT(lastRowY, firstRowY) << "one row only";
        // Comes after the glyph lookups and before the read, so that the device copy is compared
        // with the glyphs in place.
        font->synchronizeTextures();

        const std::vector<std::uint8_t> texels =
            deviceTexels(borders ? font->getBordersTexture() : font->getCharsTexture());
        // Stops the test when the read failed and returned nothing, as the row comparison indexes
        // both vectors without a check.
        ASSERT_EQ(texels.size(), expected.size());
        // Compares the rows from top up to but not including bottom, counting a row once however
        // many of its texels differ.
        const auto differingRows = [&](int top, int bottom) {
            int rows = 0;
            for (int y = top; y < bottom; ++y)
                rows += std::memcmp(&texels[std::size_t(y) * Font::TextureSize],
                                    &expected[std::size_t(y) * Font::TextureSize], Font::TextureSize) != 0;
            return rows;
        };
        // Covers the glyph rows and the two rows beneath them, which must be zero. The rows from
        // there to the last one are not compared.
        EXPECT_EQ(differingRows(0, lowest + 2), 0);
        EXPECT_EQ(differingRows(Font::TextureSize - 1, Font::TextureSize), 0);
    }
}

TEST_F(TextDrawingTest, HalfFadedExtendedText)
{
    const std::wstring word = L"abcd";
    Scene2d scene("text", RenderTestWorld::window());
    SceneTextEx* text = scene.createTextEx("t");
    scene.getWorld().attachChild(*text);
    text->setFont(font_);
    text->setTextAndColor("abcd", 0xFFFFFFFFu);
    text->setPosition(Vector3(100.0f, 100.0f, 0.0f));
    const float timePerChar = 0.2f;
    const float delay = 0.1f;
    text->startCharacterwiseFadeIn(timePerChar, delay);
    // Four steps of 0.05 add up to the 0.2 seconds used in the expected alphas; changing the count
    // or the step means changing both.
    for (int frame = 0; frame < 4; ++frame)
        scene.update(0.05f);
    const std::shared_ptr<DrawingTest::SceneCaptureStage> frame = DrawingTest::drawFrame(scene);

    // 0.2 s in: character i has faded for 0.2 - i × delay.
    ExpectedGlyphPicture expected(60, 60, 200, 80);
    const std::vector<int> pens = penPositions(word, 100);
    for (std::size_t i = 0; i < word.size(); ++i)
    {
        // The four letters come out at 1, 0.5, 0 and 0: the third is just about to start, and the
        // fourth would be at -0.5 without the clamp.
        const float alpha = std::clamp((0.2f - float(i) * delay) / timePerChar, 0.0f, 1.0f);
        // The vertex alpha is a byte.
        const float vertexAlpha = float(int(255.0f * alpha)) / 255.0f;
        const FreeTypeReference::Glyph glyph = reference_.glyph(word[i]);
        expected.blend(glyph, pens[i] + glyph.left, 100 - glyph.top, 0xFFFFFF, vertexAlpha);
    }
    EXPECT_EQ(expected.countDifferences(*frame, 2), 0);
}
} // namespace
