// Labels drawn for real and read back, compared with glyph bitmaps FreeType
// renders here: pen on the baseline at the widget's position (moved by the
// alignment within a fixed width), images at their bearings, outlines moved
// up and left by the whole border width.
#include "engine/internals/engine/gui/label.h"
#include "engine/internals/engine/gui/tests/label_test_world.h"
#include "engine/internals/engine/scene2d.h"
#include "engine/internals/engine/tests/expected_glyph_picture.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>

namespace
{
// The sample face at the system font's size and border, opened by the test.
constexpr int kSize = 16;
constexpr float kBorder = 2.0f;

class LabelDrawingTest : public LabelTest
{
protected:
    // Glyph images of a one-line text whose pen starts at x0 on the baseline y0.
    void compose(ExpectedGlyphPicture& picture, const std::wstring& text, float x0, int y0, std::uint32_t rgb,
                 std::optional<std::uint32_t> borderRgb)
    {
        for (const bool outlines : {true, false})
        {
            if (outlines && !borderRgb)
                continue;
            float pen = x0;
            for (const wchar_t c : text)
            {
                const FreeTypeReference::Glyph plain = face_.glyph(c);
                const int shift = outlines ? int(std::floor(kBorder)) : 0;
                const FreeTypeReference::Glyph image = outlines ? face_.borderGlyph(c, kBorder) : plain;
                const int x = int(std::floor(pen + float(plain.left))) - shift;
                picture.blend(image, x, y0 - plain.top - shift, outlines ? *borderRgb : rgb);
                pen += float(plain.advance);
            }
        }
    }

    FreeTypeReference face_{kSize, std::string(LabelWorld::kDataDir) + "/engine/fonts/dejavusans.ttf"};
};

TEST_F(LabelDrawingTest, LabelWithAndWithoutBorderAtItsAlignment)
{
    const auto manager = loadScreen(R"(
        <label id="plain"><position x="100" y="100"/>
            <text font="/engine/fonts/system" color="FFFFFF00">Hog</text></label>
        <label id="outlined"><position x="100" y="200"/>
            <text font="/engine/fonts/system" color="FFFFFF00" draw_border="1" border_color="FF0000FF">Hog</text></label>
        <label id="right"><position x="100" y="300"/><size width="200"/><align hor="right" vert="top"/>
            <text font="/engine/fonts/system" color="FF00FFFF">Hog</text></label>)");
    ASSERT_TRUE(errors().empty());
    manager->update(0.0f);
    const std::shared_ptr<DrawingTest::SceneCaptureStage> frame = DrawingTest::drawFrame(manager->getScene());

    ExpectedGlyphPicture expected(60, 60, 320, 280);
    compose(expected, L"Hog", 100.0f, 100, 0xFFFF00, std::nullopt);
    compose(expected, L"Hog", 100.0f, 200, 0xFFFF00, 0x0000FF);
    const float lineWidth = systemFont()->measureText(L"Hog", false).x;
    compose(expected, L"Hog", 100.0f + 200.0f - lineWidth, 300, 0x00FFFF, std::nullopt);
    EXPECT_EQ(expected.countDifferences(*frame, 2), 0);
}

TEST_F(LabelDrawingTest, LabelWithoutFontOrWithInvisibleColourDrawsNothing)
{
    const auto manager = loadScreen(R"(
        <label id="fontless"><position x="100" y="100"/><text color="FFFFFFFF">Hog</text></label>
        <label id="clear"><position x="100" y="200"/><text font="/engine/fonts/system" color="FFFFFF">Hog</text></label>)");
    manager->update(0.0f);
    const std::shared_ptr<DrawingTest::SceneCaptureStage> frame = DrawingTest::drawFrame(manager->getScene());
    EXPECT_EQ(ExpectedGlyphPicture(60, 60, 320, 200).countDifferences(*frame, 0), 0);
}
} // namespace
