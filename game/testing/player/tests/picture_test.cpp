/*
 * Checks how pictures are compared within a tolerance, and how they are saved to and loaded from
 * PNG files. The cases start from a generated sample with known bytes, change chosen channels and
 * work out the expected result beside the tested call. Saving is checked by reading header bytes
 * directly as well as by loading back, so the written format is pinned apart from the loader.
 */
#include "game/testing/player/picture.h"

#include "engine/internals/logger/testing/temporary_folder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <set>

namespace Player
{
namespace
{
// Channels apart from one another and from the ends, so a change either way
// stays in range and a swapped channel shows.
Picture sample(uint32_t width, uint32_t height)
{
    // Bytes are blue, green, red, alpha. Colours run from 40 to 199: pixel 0 holds 40, 101, 162,
    // 255, and pixel 1 starts at 47.
    Picture picture{width, height, {}};
    for (uint32_t pixel = 0; pixel < width * height; ++pixel)
        for (uint32_t channel = 0; channel < 4; ++channel)
            picture.pixels.push_back(static_cast<uint8_t>(channel == 3 ? 255 : 40 + (pixel * 7 + channel * 61) % 160));
    return picture;
}

struct Change
{
    std::size_t pixel;
    std::size_t channel; // 0 blue, 1 green, 2 red, 3 alpha
    // Added to a byte, so the sum must stay within 0 to 255 or it wraps round.
    int by;
};

TEST(Picture, MatchesWithinTheToleranceAndMarksThePixelsBeyondIt)
{
    // 100 pixels of which 2% (2 pixels) may differ by more than 8.
    const Tolerance tolerance{8, 0.02};
    const struct
    {
        const char* name;
        std::vector<Change> changes;
        bool matches;
        std::size_t beyond;
        // The largest colour difference of either sign, counted even when it is within the
        // tolerance: 8 in the second case, where no pixel is beyond.
        int largest;
    } cases[] = {
        {"identical", {}, true, 0, 0},
        {"within the channel tolerance", {{3, 0, 8}, {50, 2, -8}, {99, 1, 5}}, true, 0, 8},
        {"alpha is not compared", {{7, 3, -200}}, true, 0, 0},
        {"a few pixels beyond, within the share", {{10, 1, 9}, {20, 2, -40}}, true, 2, 40},
        {"one pixel beyond in every channel counts once", {{5, 0, 20}, {5, 1, -20}, {5, 2, 20}}, true, 1, 20},
        {"more pixels beyond than the share", {{10, 1, 9}, {20, 2, -40}, {0, 0, 100}, {64, 1, 3}}, false, 3, 100},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const Picture reference = sample(10, 10);
        Picture frame = reference;
        // Black with full alpha but where a channel is beyond: its difference, four times.
        Picture expectedDifference{10, 10, std::vector<uint8_t>(400, 0)};
        for (std::size_t pixel = 0; pixel < 100; ++pixel)
            expectedDifference.pixels[pixel * 4 + 3] = 255;
        for (const Change& change : c.changes)
        {
            frame.pixels[change.pixel * 4 + change.channel] += change.by;
            // A difference of 40 shows as 160, while 100 would give 400 and is cut to 255; one of
            // exactly 8 stays black.
            if (change.channel < 3 && std::abs(change.by) > tolerance.channel)
                expectedDifference.pixels[change.pixel * 4 + change.channel] = std::min(255, std::abs(change.by) * 4);
        }

        const Comparison comparison = compare(reference, frame, tolerance);
        EXPECT_EQ(comparison.matches, c.matches);
        EXPECT_EQ(comparison.pixelsBeyond, c.beyond);
        EXPECT_EQ(comparison.largestDifference, c.largest);
        EXPECT_EQ(comparison.difference.width, 10u);
        EXPECT_EQ(comparison.difference.height, 10u);
        EXPECT_EQ(comparison.difference.pixels, expectedDifference.pixels);
    }
}

TEST(Picture, DifferentSizesNeverMatch)
{
    const Picture reference = sample(10, 10);
    for (const Picture& frame : {sample(10, 9), sample(9, 10), sample(20, 5)})
    {
        SCOPED_TRACE(std::to_string(frame.width) + "x" + std::to_string(frame.height));
        // This tolerance lets every colour differ by any amount, so only the size can cause the
        // refusal. The 20x5 frame has as many bytes as the reference, so a check of the length
        // alone would not do.
        const Comparison comparison = compare(reference, frame, {255, 1.0});
        EXPECT_FALSE(comparison.matches);
        EXPECT_EQ(comparison.difference.width, 0u);
        EXPECT_TRUE(comparison.difference.pixels.empty());
    }
}

std::vector<char> bytesOf(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

TEST(Picture, SavedPictureLoadsBackOpaque)
{
    TemporaryFolder folder;
    Picture picture = sample(7, 3);
    picture.pixels[3] = 0;
    // Alpha of the last of the 21 pixels; with the first one's made 0, there are two alphas for
    // the file to drop.
    picture.pixels[4 * 20 + 3] = 128;
    const auto file = folder / "frame.png";
    ASSERT_TRUE(savePng(picture, file));

    // 8-bit RGB, read from the header: width and height, then depth 8, colour type 2.
    const std::vector<char> bytes = bytesOf(file);
    // PNG stores width and height as four big-endian bytes each, so 19 and 23 are their lowest
    // bytes, enough for sizes below 256.
    ASSERT_GT(bytes.size(), 26u);
    EXPECT_EQ(bytes[19], 7);
    EXPECT_EQ(bytes[23], 3);
    EXPECT_EQ(bytes[24], 8);
    EXPECT_EQ(bytes[25], 2);

    const std::optional<Picture> loaded = loadPng(file);
    ASSERT_TRUE(loaded.has_value());
    EXPECT_EQ(loaded->width, 7u);
    EXPECT_EQ(loaded->height, 3u);
    Picture opaque = picture;
    for (std::size_t pixel = 0; pixel < 21; ++pixel)
        opaque.pixels[pixel * 4 + 3] = 255;
    EXPECT_EQ(loaded->pixels, opaque.pixels);

    // Saving does not create a folder that is not there; it reports failure.
    EXPECT_FALSE(savePng(picture, folder / "missing" / "frame.png"));
}

TEST(Picture, OnlyWholePngFilesLoad)
{
    TemporaryFolder folder;
    const auto whole = folder / "whole.png";
    ASSERT_TRUE(savePng(sample(16, 16), whole));
    const std::vector<char> bytes = bytesOf(whole);
    // Half the file keeps the PNG signature, so the loader has to notice that the data ends early.
    std::ofstream(folder / "cut.png", std::ios::binary)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size() / 2));
    std::ofstream(folder / "text.png") << "not a picture at all, though long enough to look at\n";

    for (const char* name : {"missing.png", "text.png", "cut.png"})
    {
        SCOPED_TRACE(name);
        EXPECT_FALSE(loadPng(folder / name).has_value());
    }
}
} // namespace
} // namespace Player
