// Text drawn for real and read back, compared with glyph bitmaps FreeType
// renders here, placed by the layout rules: pen on the baseline, image at
// its bearings, outlines shifted up and left by the whole border width.
#include "engine/render_stage.h"
#include "engine/render_wnd.h"
#include "engine/scene2d.h"
#include "engine/scene_camera_ortho.h"
#include "engine/scene_text_ex.h"
#include "engine/tests/freetype_reference.h"
#include "engine/tests/text_test_world.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace
{
constexpr int kSize = 16;
constexpr float kBorder = 2.0f;

class CaptureStage : public RenderStage
{
public:
    explicit CaptureStage(Scene2d& scene) : scene_(scene) {}
    void execute() override
    {
        scene_.getCamera()->render(1.0f);
        width_ = RenderTestWorld::window().getLogicalWidth();
        pixels_ = RenderTestWorld::device().readPixels({0, 0, width_, RenderTestWorld::window().getLogicalHeight()});
    }
    // (r, g, b) of a pixel, 0 to 255 each.
    std::array<int, 3> rgbAt(int x, int y) const
    {
        const uint8_t* p = &pixels_[(size_t(y) * width_ + size_t(x)) * 4];
        return {p[2], p[1], p[0]};
    }

private:
    Scene2d& scene_;
    std::vector<uint8_t> pixels_;
    uint32_t width_ = 0;
};

// The expected picture, composed glyph by glyph over black as alpha blending does.
class ExpectedPicture
{
public:
    ExpectedPicture(int left, int top, int width, int height)
        : left_(left), top_(top), width_(width), height_(height), rgb_(size_t(width) * height * 3, 0.0f)
    {
    }

    void blend(const FreeTypeReference::Glyph& glyph, int x0, int y0, std::uint32_t rgb, float alpha)
    {
        for (int y = 0; y < glyph.rows; ++y)
            for (int x = 0; x < glyph.width; ++x)
            {
                const int px = x0 + x - left_;
                const int py = y0 + y - top_;
                ASSERT_TRUE(px >= 0 && py >= 0 && px < width_ && py < height_);
                const float a = float(glyph.at(x, y)) / 255.0f * alpha;
                float* p = &rgb_[(size_t(py) * width_ + px) * 3];
                for (int c = 0; c < 3; ++c)
                    p[c] = float((rgb >> (16 - 8 * c)) & 0xFF) * a + p[c] * (1.0f - a);
            }
    }

    // Pixels further from the expectation than the tolerance.
    int countDifferences(const CaptureStage& frame, int tolerance) const
    {
        int differences = 0;
        for (int y = 0; y < height_; ++y)
            for (int x = 0; x < width_; ++x)
            {
                const std::array<int, 3> got = frame.rgbAt(left_ + x, top_ + y);
                const float* expected = &rgb_[(size_t(y) * width_ + x) * 3];
                for (int c = 0; c < 3; ++c)
                    if (std::abs(got[c] - int(std::lround(expected[c]))) > tolerance)
                    {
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

class TextDrawingTest : public ::testing::Test
{
protected:
    TextDrawingTest() { font_ = TextTestWorld::sampleFont("drawn", kSize, kBorder); }

    std::shared_ptr<CaptureStage> drawFrame(Scene2d& scene)
    {
        auto capture = std::make_shared<CaptureStage>(scene);
        RenderWnd& window = RenderTestWorld::window();
        window.clearRenderStages();
        window.addRenderStage(std::make_shared<RenderStageSetWindowRenderTarget>());
        window.addRenderStage(std::make_shared<RenderStageClear>(3, 0xFF000000u, 1.0f));
        window.addRenderStage(capture);
        RenderTestWorld::renderSystem().update(0.0f);
        window.clearRenderStages();
        return capture;
    }

    // Pen positions of a one-line text starting at x0, from FreeType's advances.
    std::vector<int> penPositions(const std::wstring& text, int x0) const
    {
        std::vector<int> pens;
        int pen = x0;
        for (const wchar_t c : text)
        {
            pens.push_back(pen);
            pen += reference_.glyph(c).advance;
        }
        return pens;
    }

    FontPtr font_;
    FreeTypeReference reference_{kSize};
};

TEST_F(TextDrawingTest, TextWithAndWithoutBorder)
{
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
        const std::shared_ptr<CaptureStage> frame = drawFrame(scene);

        ExpectedPicture expected(60, 60, 200, 80);
        const std::vector<int> pens = penPositions(word, 100);
        if (borders)
            for (std::size_t i = 0; i < word.size(); ++i)
            {
                const FreeTypeReference::Glyph plain = reference_.glyph(word[i]);
                const int shift = int(std::floor(kBorder));
                expected.blend(reference_.borderGlyph(word[i], kBorder), pens[i] + plain.left - shift,
                               100 - plain.top - shift, 0x0000FF, 1.0f);
            }
        for (std::size_t i = 0; i < word.size(); ++i)
        {
            const FreeTypeReference::Glyph glyph = reference_.glyph(word[i]);
            expected.blend(glyph, pens[i] + glyph.left, 100 - glyph.top, 0xFFFF00, 1.0f);
        }
        EXPECT_EQ(expected.countDifferences(*frame, 2), 0);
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
    for (int frame = 0; frame < 4; ++frame)
        scene.update(0.05f);
    const std::shared_ptr<CaptureStage> frame = drawFrame(scene);

    // 0.2 s in: character i has faded for 0.2 - i × delay.
    ExpectedPicture expected(60, 60, 200, 80);
    const std::vector<int> pens = penPositions(word, 100);
    for (std::size_t i = 0; i < word.size(); ++i)
    {
        const float alpha = std::clamp((0.2f - float(i) * delay) / timePerChar, 0.0f, 1.0f);
        // The vertex alpha is a byte.
        const float vertexAlpha = float(int(255.0f * alpha)) / 255.0f;
        const FreeTypeReference::Glyph glyph = reference_.glyph(word[i]);
        expected.blend(glyph, pens[i] + glyph.left, 100 - glyph.top, 0xFFFFFF, vertexAlpha);
    }
    EXPECT_EQ(expected.countDifferences(*frame, 2), 0);
}
} // namespace
