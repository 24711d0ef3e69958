// Labels drawn for real and read back, compared with glyph bitmaps FreeType
// renders here: pen on the baseline at the widget's position (moved by the
// alignment within a fixed width), images at their bearings, outlines moved
// up and left by the whole border width.
#include "engine/gui/label.h"
#include "engine/gui/tests/label_test_world.h"
#include "engine/render_stage.h"
#include "engine/render_wnd.h"
#include "engine/scene2d.h"
#include "engine/scene_camera.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H
#include FT_STROKER_H

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>

namespace
{
// The sample face at the system font's size and border, opened by the test.
constexpr int kSize = 16;
constexpr float kBorder = 2.0f;

struct Bitmap
{
    int left = 0;
    int top = 0;
    int width = 0;
    int rows = 0;
    std::vector<std::uint8_t> coverage;

    Bitmap(const FT_Bitmap& bitmap, int left, int top)
        : left(left), top(top), width(int(bitmap.width)), rows(int(bitmap.rows)), coverage(size_t(width) * rows)
    {
        for (int y = 0; y < rows; ++y)
            for (int x = 0; x < width; ++x)
                coverage[size_t(y) * width + x] = bitmap.buffer[std::ptrdiff_t(y) * bitmap.pitch + x];
    }
};

class Face
{
public:
    Face()
    {
        EXPECT_EQ(FT_Init_FreeType(&library_), 0);
        const std::string path = std::string(LabelWorld::kDataDir) + "/engine/fonts/dejavusans.ttf";
        EXPECT_EQ(FT_New_Face(library_, path.c_str(), 0, &face_), 0);
        EXPECT_EQ(FT_Set_Char_Size(face_, 0, kSize * 64, 72, 72), 0);
    }
    ~Face()
    {
        FT_Done_Face(face_);
        FT_Done_FreeType(library_);
    }

    int advance(wchar_t c) const
    {
        load(c);
        return int(face_->glyph->advance.x >> 6);
    }

    Bitmap glyph(wchar_t c) const
    {
        load(c);
        EXPECT_EQ(FT_Render_Glyph(face_->glyph, FT_RENDER_MODE_NORMAL), 0);
        return Bitmap(face_->glyph->bitmap, face_->glyph->bitmap_left, face_->glyph->bitmap_top);
    }

    Bitmap outline(wchar_t c) const
    {
        load(c);
        FT_Glyph glyph = nullptr;
        EXPECT_EQ(FT_Get_Glyph(face_->glyph, &glyph), 0);
        FT_Stroker stroker = nullptr;
        EXPECT_EQ(FT_Stroker_New(library_, &stroker), 0);
        FT_Stroker_Set(stroker, FT_Fixed(kBorder * 64.0f), FT_STROKER_LINECAP_ROUND, FT_STROKER_LINEJOIN_ROUND, 0);
        EXPECT_EQ(FT_Glyph_Stroke(&glyph, stroker, 1), 0);
        EXPECT_EQ(FT_Glyph_To_Bitmap(&glyph, FT_RENDER_MODE_NORMAL, nullptr, 1), 0);
        FT_Stroker_Done(stroker);
        const auto* bitmapGlyph = reinterpret_cast<FT_BitmapGlyph>(glyph);
        Bitmap result(bitmapGlyph->bitmap, bitmapGlyph->left, bitmapGlyph->top);
        FT_Done_Glyph(glyph);
        return result;
    }

private:
    void load(wchar_t c) const
    {
        EXPECT_EQ(FT_Load_Glyph(face_, FT_Get_Char_Index(face_, FT_ULong(c)), FT_LOAD_DEFAULT), 0);
    }

    FT_Library library_ = nullptr;
    FT_Face face_ = nullptr;
};

class CaptureStage : public RenderStage
{
public:
    explicit CaptureStage(Scene2d& scene) : scene_(scene) {}
    void execute() override
    {
        scene_.getCamera()->render(1.0f);
        pixels_ = RenderTestWorld::device().readPixels(
            {0, 0, uint32_t(Gui::GuiManager::kWidth), uint32_t(Gui::GuiManager::kHeight)});
    }
    std::array<int, 3> rgbAt(int x, int y) const
    {
        const uint8_t* p = &pixels_[(size_t(y) * Gui::GuiManager::kWidth + size_t(x)) * 4];
        return {p[2], p[1], p[0]};
    }

private:
    Scene2d& scene_;
    std::vector<uint8_t> pixels_;
};

// The expected picture over black, composed bitmap by bitmap as blending does.
class ExpectedPicture
{
public:
    ExpectedPicture(int left, int top, int width, int height)
        : left_(left), top_(top), width_(width), height_(height), rgb_(size_t(width) * height * 3, 0.0f)
    {
    }

    void blend(const Bitmap& bitmap, int x0, int y0, std::uint32_t rgb)
    {
        for (int y = 0; y < bitmap.rows; ++y)
            for (int x = 0; x < bitmap.width; ++x) {
                const int px = x0 + x - left_;
                const int py = y0 + y - top_;
                ASSERT_TRUE(px >= 0 && py >= 0 && px < width_ && py < height_);
                const float a = float(bitmap.coverage[size_t(y) * bitmap.width + x]) / 255.0f;
                float* p = &rgb_[(size_t(py) * width_ + px) * 3];
                for (int c = 0; c < 3; ++c)
                    p[c] = float((rgb >> (16 - 8 * c)) & 0xFF) * a + p[c] * (1.0f - a);
            }
    }

    int countDifferences(const CaptureStage& frame, int tolerance) const
    {
        int differences = 0;
        for (int y = 0; y < height_; ++y)
            for (int x = 0; x < width_; ++x) {
                const std::array<int, 3> got = frame.rgbAt(left_ + x, top_ + y);
                const float* expected = &rgb_[(size_t(y) * width_ + x) * 3];
                for (int c = 0; c < 3; ++c)
                    if (std::abs(got[c] - int(std::lround(expected[c]))) > tolerance) {
                        if (differences < 5)
                            ADD_FAILURE() << "pixel " << left_ + x << "," << top_ + y << " channel " << c << ": got "
                                          << got[c] << ", expected " << expected[c];
                        ++differences;
                        break;
                    }
            }
        return differences;
    }

private:
    int left_;
    int top_;
    int width_;
    int height_;
    std::vector<float> rgb_;
};

class LabelDrawingTest : public LabelTest
{
protected:
    std::shared_ptr<CaptureStage> draw(Gui::GuiManager& manager)
    {
        auto capture = std::make_shared<CaptureStage>(manager.getScene());
        RenderWnd& window = RenderTestWorld::window();
        window.clearRenderStages();
        window.addRenderStage(std::make_shared<RenderStageSetWindowRenderTarget>());
        window.addRenderStage(std::make_shared<RenderStageClear>(3, 0xFF000000u, 1.0f));
        window.addRenderStage(capture);
        RenderTestWorld::renderSystem().update(0.0f);
        window.clearRenderStages();
        return capture;
    }

    // Glyph images of a one-line text whose pen starts at x0 on the baseline y0.
    void compose(ExpectedPicture& picture, const std::wstring& text, float x0, int y0, std::uint32_t rgb,
                 std::optional<std::uint32_t> borderRgb)
    {
        for (const bool outlines : {true, false}) {
            if (outlines && !borderRgb)
                continue;
            float pen = x0;
            for (const wchar_t c : text) {
                const Bitmap plain = face_.glyph(c);
                const int shift = outlines ? int(std::floor(kBorder)) : 0;
                const Bitmap image = outlines ? face_.outline(c) : plain;
                const int x = int(std::floor(pen + float(plain.left))) - shift;
                picture.blend(image, x, y0 - plain.top - shift, outlines ? *borderRgb : rgb);
                pen += float(face_.advance(c));
            }
        }
    }

    Face face_;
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
    const std::shared_ptr<CaptureStage> frame = draw(*manager);

    ExpectedPicture expected(60, 60, 320, 280);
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
    const std::shared_ptr<CaptureStage> frame = draw(*manager);
    EXPECT_EQ(ExpectedPicture(60, 60, 320, 200).countDifferences(*frame, 0), 0);
}
} // namespace
