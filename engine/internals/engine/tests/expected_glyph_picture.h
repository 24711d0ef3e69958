/*
 * Works out in floating point what drawn text should look like and counts the pixels where a
 * captured frame differs. Make it for an area of the window, blend the glyphs in the order they
 * are drawn, since each mixes with what is already there, then compare. Positions are passed in
 * window coordinates, while the stored array starts at the area's corner.
 */
#pragma once

#include "engine/internals/engine/tests/drawing_test_support.h"
#include "engine/internals/engine/tests/freetype_reference.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

// The expected picture of an area, composed glyph by glyph over black as
// alpha blending does, and compared with what was drawn.
class ExpectedGlyphPicture
{
public:
    ExpectedGlyphPicture(int left, int top, int width, int height)
        : left_(left), top_(top), width_(width), height_(height), rgb_(std::size_t(width) * height * 3, 0.0f)
    {
    }

    void blend(const FreeTypeReference::Glyph& glyph, int x0, int y0, std::uint32_t rgb, float alpha = 1.0f)
    {
        for (int y = 0; y < glyph.rows; ++y)
            for (int x = 0; x < glyph.width; ++x)
            {
                const int px = x0 + x - left_;
                const int py = y0 + y - top_;
                // The area must hold each glyph's whole bitmap, blank pixels included. A failure
                // here leaves only this function, and the calling test goes on.
                ASSERT_TRUE(px >= 0 && py >= 0 && px < width_ && py < height_);
                const float a = float(glyph.at(x, y)) / 255.0f * alpha;
                float* p = &rgb_[(std::size_t(py) * width_ + px) * 3];
                // Red comes first, with a shift of 16. Coverage 51 at alpha 1 gives a = 0.2, so
                // white over black becomes 51. Values stay unrounded until the comparison, so
                // layers add no rounding errors.
                for (int c = 0; c < 3; ++c)
                    p[c] = float((rgb >> (16 - 8 * c)) & 0xFF) * a + p[c] * (1.0f - a);
            }
    }

    // Pixels further from the expectation than the tolerance; the first few are reported.
    int countDifferences(const DrawingTest::SceneCaptureStage& frame, int tolerance) const
    {
        int differences = 0;
        for (int y = 0; y < height_; ++y)
            for (int x = 0; x < width_; ++x)
            {
                const std::array<int, 3> got = frame.channelsAt(left_ + x, top_ + y);
                const float* expected = &rgb_[(std::size_t(y) * width_ + x) * 3];
                for (int c = 0; c < 3; ++c)
                    if (std::abs(got[c] - int(std::lround(expected[c]))) > tolerance)
                    {
                        if (differences < 5)
                            ADD_FAILURE() << "pixel " << left_ + x << "," << top_ + y << " channel " << c << ": got "
                                          << got[c] << ", expected " << expected[c];
                        ++differences;
                        // One channel that is off is enough, so the result counts pixels and not
                        // channels.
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
