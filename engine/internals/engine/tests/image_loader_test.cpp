/*
 * Tests the decoding of PNG, TGA and JPEG files into the engine's layout of tightly packed rows
 * from the top, blue first. Good files come from the TestImages encoders or from disk, where an
 * .rgba file beside the picture holds the expected pixels; most bad files are good ones with a few
 * bytes changed or cut off. PNG and TGA results must match exactly, while encoded JPEGs get a
 * small tolerance because the format is lossy. The log capture is shared by all tests, so those
 * that check the log file by file clear it before each load.
 */
#include "engine/internals/engine/image_loader.h"

#include "engine/internals/logger/testing/log_capture.h"
#include "engine/internals/engine/tests/image_encoders.h"
#include "engine/internals/tga/tga.h"

#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using TestImages::encodeJpeg;
using TestImages::encodePng;
using TestImages::encodeTga;
using TestImages::PngPicture;
using TestImages::TgaPicture;

namespace
{

// Reaches for the log capture before the first test runs, so that it is in place for tests that
// load files without looking at the log.
class Logging : public ::testing::Environment
{
public:
    void SetUp() override { LogCapture::instance(); }
};

// Initialised before main, in time for RUN_ALL_TESTS; gtest takes ownership of the environment and
// deletes it.
const auto* const logging = ::testing::AddGlobalTestEnvironment(new Logging);

std::vector<std::uint8_t> pixelsOf(const ImageData& image)
{
    return std::vector<std::uint8_t>(image.data.get(), image.data.get() + image.dataSize);
}

void expectNear(const std::vector<std::uint8_t>& actual, const std::vector<std::uint8_t>& expected, int tolerance,
                const std::string& what)
{
    // The sizes must agree before the loop may index `expected`. The assertion leaves only this
    // function, so the calling test goes on.
    ASSERT_EQ(actual.size(), expected.size()) << what;
    for (std::size_t i = 0; i < actual.size(); ++i)
        EXPECT_LE(std::abs(int(actual[i]) - int(expected[i])), tolerance) << what << " byte " << i;
}

// One encoded file and everything its decoded image must show.
struct DecodeCase
{
    std::string what;
    std::vector<std::uint8_t> file;
    TextureFormat format;
    std::uint32_t width;
    std::uint32_t height;
    std::vector<std::uint8_t> pixels; // engine layout: rows from the top, blue first
};

PngPicture png(std::uint32_t w, std::uint32_t h, int bitDepth, int colourType, std::vector<std::uint8_t> rows)
{
    PngPicture p;
    p.width = w;
    p.height = h;
    p.bitDepth = bitDepth;
    p.colourType = colourType;
    p.rows = std::move(rows);
    return p;
}

std::vector<DecodeCase> pngCases()
{
    std::vector<DecodeCase> cases;
    // PNG stores red first and the engine blue first, so 10, 20, 30 turns into 30, 20, 10.
    cases.push_back({"rgb",
                     encodePng(png(2, 1, 8, PNG_COLOR_TYPE_RGB, {10, 20, 30, 40, 50, 60})),
                     TF_R8G8B8,
                     2,
                     1,
                     {30, 20, 10, 60, 50, 40}});
    cases.push_back({"rgba",
                     encodePng(png(1, 2, 8, PNG_COLOR_TYPE_RGB_ALPHA, {1, 2, 3, 4, 5, 6, 7, 8})),
                     TF_A8R8G8B8,
                     1,
                     2,
                     {3, 2, 1, 4, 7, 6, 5, 8}});
    cases.push_back({"grey", encodePng(png(3, 1, 8, PNG_COLOR_TYPE_GRAY, {0, 128, 255})), TF_L8, 3, 1, {0, 128, 255}});
    // The leftmost pixel is the highest bit, so the four pixels are 1, 0, 1, 0; the low four bits
    // only pad the byte.
    cases.push_back({"1-bit grey scales to 0 and 255",
                     encodePng(png(4, 1, 1, PNG_COLOR_TYPE_GRAY, {0b10100000})),
                     TF_L8,
                     4,
                     1,
                     {255, 0, 255, 0}});
    // Samples are two bytes, high byte first. 0x12FF must give 0x12, where rounding to the nearest
    // would give 0x13.
    cases.push_back({"16-bit rgb keeps the high bytes",
                     encodePng(png(1, 1, 16, PNG_COLOR_TYPE_RGB, {0x12, 0xFF, 0x34, 0x00, 0x56, 0x80})),
                     TF_R8G8B8,
                     1,
                     1,
                     {0x56, 0x34, 0x12}});
    // Each grey value is repeated for blue, green and red: 100 with alpha 200 gives 100, 100, 100,
    // 200.
    cases.push_back({"grey with alpha becomes bgra",
                     encodePng(png(2, 1, 8, PNG_COLOR_TYPE_GRAY_ALPHA, {100, 200, 50, 0})),
                     TF_A8R8G8B8,
                     2,
                     1,
                     {100, 100, 100, 200, 50, 50, 50, 0}});

    // The indices 0, 1, 2 pick red, green and blue from a palette stored red first, so the first
    // pixel decodes to 0, 0, 255.
    PngPicture paletted = png(3, 1, 8, PNG_COLOR_TYPE_PALETTE, {0, 1, 2});
    paletted.palette = {255, 0, 0, 0, 255, 0, 0, 0, 255};
    cases.push_back(
        {"palette without transparency", encodePng(paletted), TF_R8G8B8, 3, 1, {0, 0, 255, 0, 255, 0, 255, 0, 0}});
    // Two alphas for three entries: red gets 0, green 128, and blue, which has none, must come out
    // as 255.
    paletted.transparency = {0, 128};
    cases.push_back({"palette with transparency",
                     encodePng(paletted),
                     TF_A8R8G8B8,
                     3,
                     1,
                     {0, 0, 255, 0, 0, 255, 0, 128, 255, 0, 0, 255}});

    // Nine different values, so a pixel put in the wrong place by an interlace pass would show.
    PngPicture interlaced = png(3, 3, 8, PNG_COLOR_TYPE_GRAY, {1, 2, 3, 4, 5, 6, 7, 8, 9});
    interlaced.interlaced = true;
    cases.push_back({"interlaced", encodePng(interlaced), TF_L8, 3, 3, {1, 2, 3, 4, 5, 6, 7, 8, 9}});
    return cases;
}

TgaPicture tga(std::uint16_t w, std::uint16_t h, std::uint8_t depth, std::vector<std::uint8_t> pixels)
{
    TgaPicture p;
    p.width = w;
    p.height = h;
    p.depth = depth;
    p.topDownPixels = std::move(pixels);
    return p;
}

std::vector<DecodeCase> tgaCases()
{
    // 3x2 pictures: a run of equal pixels and distinct ones, so run-length
    // files hold both packet kinds.
    const std::vector<std::uint8_t> bgr = {1, 2, 3, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 10, 11, 12};
    // Each row again holds two equal pixels and a different one. In the first row the pair leads
    // and becomes a run packet; in the second the odd pixel leads and takes one of the pair into
    // its raw packet.
    const std::vector<std::uint8_t> bgra = {1, 2,  3,  4,  1, 2,  3,  4,  5,  6,  7,  8,
                                            9, 10, 11, 12, 9, 10, 11, 12, 13, 14, 15, 16};
    const std::vector<std::uint8_t> grey = {7, 7, 8, 9, 10, 10};

    std::vector<DecodeCase> cases;
    // The expected pixels are the same in all four variants, since row order and packing belong to
    // the file and must leave no trace in the image.
    for (bool fromTop : {true, false})
    {
        for (bool runLength : {false, true})
        {
            const std::string variant =
                std::string(fromTop ? " from the top" : " from the bottom") + (runLength ? " run-length" : "");
            TgaPicture p = tga(3, 2, 24, bgr);
            p.rowsFromTop = fromTop;
            p.runLength = runLength;
            cases.push_back({"24-bit" + variant, encodeTga(p), TF_R8G8B8, 3, 2, bgr});
            p = tga(3, 2, 32, bgra);
            p.rowsFromTop = fromTop;
            p.runLength = runLength;
            cases.push_back({"32-bit" + variant, encodeTga(p), TF_A8R8G8B8, 3, 2, bgra});
            p = tga(3, 2, 8, grey);
            p.rowsFromTop = fromTop;
            p.runLength = runLength;
            cases.push_back({"grey" + variant, encodeTga(p), TF_L8, 3, 2, grey});
        }
    }
    // Map entries are blue first, like the engine's pixels, so they appear unchanged in the
    // output: index 0 gives 255, 0, 0, which is blue. The 8-bit indices thus decode to a 24-bit
    // image.
    TgaPicture mapped = tga(3, 2, 8, {0, 1, 2, 2, 1, 0});
    mapped.colourMap = {255, 0, 0, 0, 255, 0, 0, 0, 255};
    cases.push_back({"colour map gives its colours",
                     encodeTga(mapped),
                     TF_R8G8B8,
                     3,
                     2,
                     {255, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 255, 0, 255, 0, 255, 0, 0}});
    return cases;
}

// Pictures made by tools/make-image-test-pictures, with ImageMagick's decode
// of each beside it as 8-bit red, green, blue and alpha.
std::vector<std::uint8_t> testPicture(const std::string& name)
{
    std::ifstream file(std::string(ORB_TEST_DATA_DIR) + "/tests/pictures/" + name, std::ios::binary);
    // A missing file fails the test here but still returns an empty vector, so the caller carries
    // on with no bytes.
    EXPECT_TRUE(file) << name;
    // Stream buffer iterators read every byte; formatted reading would skip those that look like
    // white space.
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Turns the engine's layout into the red, green, blue, alpha order of the .rgba files. Grey is
// repeated three times, and formats without alpha get 255.
std::vector<std::uint8_t> asRgba(const ImageData& image)
{
    const unsigned size = getPixelSize(image.format);
    std::vector<std::uint8_t> rgba;
    // A pixel size of 0 would never advance the loop, so such a format yields an empty result,
    // which then fails the comparison.
    for (std::size_t i = 0; size != 0 && i + size <= image.dataSize; i += size)
    {
        const std::uint8_t* p = image.data.get() + i;
        if (size == 1)
            rgba.insert(rgba.end(), {p[0], p[0], p[0], 255});
        else
            rgba.insert(rgba.end(), {p[2], p[1], p[0], size == 4 ? p[3] : std::uint8_t(255)});
    }
    return rgba;
}

void expectDecoded(const DecodeCase& c, bool ok, const ImageData& image)
{
    // Leaves before the pixels of a failed load are read; the test continues with its next case.
    ASSERT_TRUE(ok) << c.what;
    EXPECT_EQ(image.format, c.format) << c.what;
    EXPECT_EQ(image.width, c.width) << c.what;
    EXPECT_EQ(image.height, c.height) << c.what;
    // Rows carry no padding: 3 x 2 pixels of 24 bits are exactly 18 bytes.
    EXPECT_EQ(image.dataSize, c.width * c.height * getPixelSize(c.format)) << c.what;
    EXPECT_EQ(pixelsOf(image), c.pixels) << c.what;
}

} // namespace

TEST(ImageLoaderPng, DecodesEveryColourTypeIntoTheEngineLayout)
{
    for (const DecodeCase& c : pngCases())
    {
        ImageData image;
        const bool ok = ImageLoader::loadPNG(c.file.data(), c.file.size(), image);
        expectDecoded(c, ok, image);
    }
}

TEST(ImageLoaderPng, EveryColourTypeAndDepthMatchesImageMagicksDecode)
{
    // Grey of any depth is expected as one byte per pixel. A transparent colour or palette alpha,
    // as in the _trns pictures, asks for the format with alpha even where the file has no alpha
    // channel.
    const std::pair<const char*, TextureFormat> cases[] = {
        {"grey1", TF_L8},
        {"grey2", TF_L8},
        {"grey4", TF_L8},
        {"grey8", TF_L8},
        {"grey16", TF_L8},
        {"grey1_interlaced", TF_L8},
        {"grey2_interlaced", TF_L8},
        {"grey4_interlaced", TF_L8},
        {"grey4_trns", TF_A8R8G8B8},
        {"grey8_trns", TF_A8R8G8B8},
        {"grey_alpha8", TF_A8R8G8B8},
        {"grey_alpha16", TF_A8R8G8B8},
        {"rgb8", TF_R8G8B8},
        {"rgb16", TF_R8G8B8},
        {"rgb8_trns", TF_A8R8G8B8},
        {"rgba8", TF_A8R8G8B8},
        {"rgba16", TF_A8R8G8B8},
        {"palette1", TF_R8G8B8},
        {"palette2", TF_R8G8B8},
        {"palette4", TF_R8G8B8},
        {"palette8", TF_R8G8B8},
        {"palette4_trns", TF_A8R8G8B8},
        {"palette8_trns", TF_A8R8G8B8},
    };
    for (const auto& [name, format] : cases)
    {
        const auto file = testPicture(std::string(name) + ".png");
        ImageData image;
        ASSERT_TRUE(ImageLoader::loadPNG(file.data(), file.size(), image, name)) << name;
        EXPECT_EQ(image.format, format) << name;
        EXPECT_EQ(image.width, 8u) << name;
        EXPECT_EQ(image.height, 8u) << name;
        EXPECT_EQ(asRgba(image), testPicture(std::string(name) + ".rgba")) << name;
    }
}

TEST(ImageLoaderPng, DamagedFileIsRefusedWithOneLineNamingIt)
{
    for (const char* name : {"damaged_crc.png", "damaged_truncated.png", "damaged_zlib.png", "damaged_no_iend.png"})
    {
        const auto file = testPicture(name);
        // An empty file would be refused as well, so this makes sure that the damage is what gets
        // tested.
        ASSERT_FALSE(file.empty()) << name;
        LogCapture::instance().clear();
        ImageData image;
        EXPECT_FALSE(ImageLoader::loadPNG(file.data(), file.size(), image, name)) << name;
        // Exactly one line: neither silence nor a second message for the same file passes.
        EXPECT_EQ(LogCapture::instance().count(name), 1u) << name;
    }
}

TEST(ImageLoaderPng, DamagedFilesFail)
{
    const auto good = encodePng(png(4, 4, 8, PNG_COLOR_TYPE_RGB, std::vector<std::uint8_t>(48, 90)));
    auto truncated = good;
    // Removes the 12-byte end chunk and the last 8 bytes of the chunk before it.
    truncated.resize(good.size() - 20);
    auto badCrc = good;
    badCrc[40] ^= 0xFF; // inside the compressed data
    const std::vector<std::uint8_t> noise = {0x89, 'P', 'N', 'G', 1, 2, 3, 4, 5, 6, 7, 8};

    // A header that promises 16000 x 16000 pixels in a file of 100 bytes.
    auto bomb = encodePng(png(1, 1, 8, PNG_COLOR_TYPE_GRAY, {0}));
    // Width and height are stored high byte first at offsets 16 and 20; 0x3E80 is 16000.
    bomb[16] = 0, bomb[17] = 0, bomb[18] = 0x3E, bomb[19] = 0x80;
    bomb[20] = 0, bomb[21] = 0, bomb[22] = 0x3E, bomb[23] = 0x80;
    // The header's checksum covers its 4-byte type and 13 data bytes, 17 from offset 12. It is
    // computed anew so that the file is not refused for a wrong checksum before its size is looked
    // at.
    const std::uint32_t crc = std::uint32_t(crc32(0, bomb.data() + 12, 17));
    // The checksum follows the data at offset 29, high byte first.
    bomb[29] = std::uint8_t(crc >> 24), bomb[30] = std::uint8_t(crc >> 16);
    bomb[31] = std::uint8_t(crc >> 8), bomb[32] = std::uint8_t(crc);

    const std::pair<const char*, std::vector<std::uint8_t>> cases[] = {
        {"truncated", truncated}, {"damaged data", badCrc}, {"noise", noise}, {"empty", {}}, {"size bomb", bomb}};
    for (const auto& [what, file] : cases)
    {
        ImageData image;
        EXPECT_FALSE(ImageLoader::loadPNG(file.data(), file.size(), image)) << what;
    }
}

TEST(ImageLoaderTga, DecodesBothRowOrdersRunLengthAndColourMaps)
{
    for (const DecodeCase& c : tgaCases())
    {
        ImageData image;
        const bool ok = ImageLoader::loadTGA(c.file.data(), c.file.size(), image);
        expectDecoded(c, ok, image);
    }
}

TEST(ImageLoaderTga, EveryKindMatchesImageMagicksDecode)
{
    // These pictures include kinds that encodeTga cannot write, such as colour maps with entries
    // of other than 24 bits and rows stored from right to left.
    const std::pair<const char*, TextureFormat> cases[] = {
        {"tga_mapped15", TF_R8G8B8},
        {"tga_mapped16", TF_R8G8B8},
        {"tga_mapped16_attribute_rle", TF_R8G8B8},
        {"tga_mapped24", TF_R8G8B8},
        {"tga_mapped24_rle", TF_R8G8B8},
        {"tga_mapped32_rle_across_rows", TF_A8R8G8B8},
        {"tga_grey8_rle", TF_L8},
        {"tga_rgb15", TF_R8G8B8},
        {"tga_rgb16", TF_R8G8B8},
        {"tga_rgb16_rle", TF_R8G8B8},
        {"tga_rgba16", TF_A8R8G8B8},
        {"tga_rgba16_attribute", TF_A8R8G8B8},
        {"tga_rgb24", TF_R8G8B8},
        {"tga_rgb24_rle_across_rows", TF_R8G8B8},
        {"tga_rgb24_right_to_left", TF_R8G8B8},
        {"tga_rgba32_rle", TF_A8R8G8B8},
        {"tga_rgba32_right_to_left_top", TF_A8R8G8B8},
    };
    for (const auto& [name, format] : cases)
    {
        const auto file = testPicture(std::string(name) + ".tga");
        LogCapture::instance().clear();
        ImageData image;
        const bool loaded = ImageLoader::loadTGA(file.data(), file.size(), image, name);
        EXPECT_TRUE(loaded) << name;
        // Skips the comparisons for a picture that did not load, yet still tries the remaining
        // ones, which an ASSERT would not.
        if (!loaded)
            continue;
        EXPECT_EQ(image.format, format) << name;
        EXPECT_EQ(image.width, 8u) << name;
        EXPECT_EQ(image.height, 8u) << name;
        EXPECT_EQ(asRgba(image), testPicture(std::string(name) + ".rgba")) << name;
        // A picture that decodes correctly must not log an error on the way either.
        EXPECT_TRUE(LogCapture::instance().errors().empty()) << name;
    }
}

// Each case breaks one thing, mostly by patching a header byte at its fixed offset, and must give
// a single error that starts with the file's name.
TEST(ImageLoaderTga, RefusalIsOneLineNamingTheFile)
{
    const auto good = encodeTga(tga(3, 2, 24, std::vector<std::uint8_t>(18, 5)));
    auto noPicture = good;
    // Byte 2 is the image type, and 0 means that the file holds no picture.
    noPicture[2] = 0;
    auto greySixteen = encodeTga(tga(1, 1, 16, {1, 2}));
    // encodeTga writes type 2 for 16-bit pixels; 3 turns the file into 16-bit grey.
    greySixteen[2] = 3;
    // The map has two entries, so index 3 points past its end while index 0 is valid.
    TgaPicture mapped = tga(2, 1, 8, {0, 3});
    mapped.colourMap = {1, 2, 3, 4, 5, 6};
    const auto indexOutside = encodeTga(mapped);
    auto mapOfTwelveBits = encodeTga(mapped);
    // Byte 7 is the size of a map entry in bits, which encodeTga sets to 24.
    mapOfTwelveBits[7] = 12;
    auto mapMissing = encodeTga(mapped);
    // Byte 1 tells whether a map is present; the image type still says colour-mapped, so the two
    // contradict each other.
    mapMissing[1] = 0;
    auto depthTwelve = good;
    // Byte 16 is the number of bits per pixel.
    depthTwelve[16] = 12;
    auto zeroWidth = good;
    zeroWidth[12] = zeroWidth[13] = 0;
    TgaPicture rle = tga(3, 2, 24, std::vector<std::uint8_t>(18, 7));
    rle.runLength = true;
    // A raw packet of 128 pixels of which two are there.
    auto truncatedRle = encodeTga(rle);
    // Keeps the header, which still promises 3 x 2 run-length pixels, and replaces the packets.
    // 0x7F has the high bit clear, so it announces 127 + 1 raw pixels.
    truncatedRle.resize(Tga::HeaderSize);
    truncatedRle.insert(truncatedRle.end(), {0x7F, 1, 2, 3, 4, 5, 6});

    const std::pair<const char*, std::vector<std::uint8_t>> cases[] = {
        {"no_picture.tga", noPicture},
        {"grey_sixteen.tga", greySixteen},
        {"index_outside.tga", indexOutside},
        {"map_of_twelve_bits.tga", mapOfTwelveBits},
        {"map_missing.tga", mapMissing},
        {"depth_twelve.tga", depthTwelve},
        {"zero_width.tga", zeroWidth},
        {"truncated.tga", std::vector<std::uint8_t>(good.begin(), good.end() - 1)},
        {"truncated_rle.tga", truncatedRle},
        {"short_header.tga", std::vector<std::uint8_t>(good.begin(), good.begin() + 10)},
    };
    for (const auto& [name, file] : cases)
    {
        LogCapture::instance().clear();
        ImageData image;
        EXPECT_FALSE(ImageLoader::loadTGA(file.data(), file.size(), image, name)) << name;
        EXPECT_EQ(LogCapture::instance().errors().size(), 1u) << name;
        // The prefix must name the file passed in, so a general message without the name does not
        // count.
        EXPECT_EQ(LogCapture::instance().count(std::string("TGA '") + name + "': "), 1u) << name;
        EXPECT_FALSE(LogCapture::instance().hasNoEntry()) << name;
    }
}

TEST(ImageLoaderTga, RejectsWhatItCannotDecodeSafely)
{
    const auto good = encodeTga(tga(3, 2, 24, std::vector<std::uint8_t>(18, 5)));

    auto zeroWidth = good;
    zeroWidth[12] = zeroWidth[13] = 0;
    auto zeroHeight = good;
    // The height is in bytes 14 and 15, right after the width.
    zeroHeight[14] = zeroHeight[15] = 0;
    auto oversized = good; // 65535 x 65535 promised by an 36-byte file
    // That would be about 12.9 billion bytes of pixels, more than 32 bits can hold, so a size
    // worked out in 32 bits would wrap round.
    oversized[12] = oversized[13] = oversized[14] = oversized[15] = 0xFF;
    auto truncated = good;
    truncated.pop_back();
    // Each line is a run of three equal pixels, so it packs into 4 bytes: one header byte and one
    // pixel.
    TgaPicture rle = tga(3, 2, 24, {1, 2, 3, 1, 2, 3, 1, 2, 3, 4, 5, 6, 4, 5, 6, 4, 5, 6});
    rle.runLength = true;
    auto truncatedRle = encodeTga(rle);
    // The last run packet now lacks the final byte of its pixel.
    truncatedRle.pop_back();
    auto rleTooShortForItsSize = encodeTga(rle);
    // 3 x 200 makes 600 pixels, and with at most 128 to a packet these need five packets or more.
    rleTooShortForItsSize[14] = 200; // 200 lines cannot fit in two packets

    const std::pair<const char*, std::vector<std::uint8_t>> cases[] = {
        {"zero width", zeroWidth},
        {"zero height", zeroHeight},
        {"larger than the file", oversized},
        {"truncated pixels", truncated},
        {"truncated run-length", truncatedRle},
        {"run-length lines beyond the file", rleTooShortForItsSize},
        {"header only", std::vector<std::uint8_t>(good.begin(), good.begin() + 18)},
        {"short header", std::vector<std::uint8_t>(good.begin(), good.begin() + 10)},
    };
    for (const auto& [what, file] : cases)
    {
        ImageData image;
        EXPECT_FALSE(ImageLoader::loadTGA(file.data(), file.size(), image)) << what;
    }
}

TEST(ImageLoaderJpeg, DecodesColourAndGreyIntoTheEngineLayout)
{
    // Four pixels of one colour, so that compression shifts the values very little and a tolerance
    // of 3 is enough.
    const std::vector<std::uint8_t> rgb = {200, 100, 50, 200, 100, 50, 200, 100, 50, 200, 100, 50};
    for (bool progressive : {false, true})
    {
        const auto colourFile = encodeJpeg(2, 2, 3, rgb, 100, progressive);
        ImageData colour;
        ASSERT_TRUE(ImageLoader::loadJPEG(colour, colourFile.data(), colourFile.size()));
        EXPECT_EQ(colour.format, TF_R8G8B8);
        EXPECT_EQ(colour.width, 2u);
        EXPECT_EQ(colour.height, 2u);
        expectNear(pixelsOf(colour), {50, 100, 200, 50, 100, 200, 50, 100, 200, 50, 100, 200}, 3,
                   progressive ? "progressive colour" : "colour");
    }

    const auto greyFile = encodeJpeg(8, 1, 1, std::vector<std::uint8_t>(8, 77));
    ImageData grey;
    ASSERT_TRUE(ImageLoader::loadJPEG(grey, greyFile.data(), greyFile.size()));
    EXPECT_EQ(grey.format, TF_L8);
    expectNear(pixelsOf(grey), std::vector<std::uint8_t>(8, 77), 2, "grey");
}

TEST(ImageLoaderJpeg, CmykBecomesColour)
{
    // Files with Adobe's marker store their inks inverted, so 255 means no ink; the loader has to
    // tell them from plain CMYK by the marker.
    const auto adobe = testPicture("cmyk_adobe.jpg");
    const auto adobeDecoded = testPicture("cmyk_adobe.rgba");
    ImageData image;
    ASSERT_TRUE(ImageLoader::loadJPEG(image, adobe.data(), adobe.size()));
    EXPECT_EQ(image.format, TF_R8G8B8);
    EXPECT_EQ(image.width, 8u);
    EXPECT_EQ(image.height, 8u);
    EXPECT_EQ(asRgba(image), adobeDecoded) << "inverted inks of Adobe's marker";

    // Plain inks (255 full) without the marker: red, and grey under half black.
    const auto plain = encodeJpeg(2, 1, 4, {0, 255, 255, 0, 0, 0, 0, 128});
    // `image` still holds the 8 x 8 picture from above, so this load must also replace what was
    // there.
    ASSERT_TRUE(ImageLoader::loadJPEG(image, plain.data(), plain.size()));
    EXPECT_EQ(image.format, TF_R8G8B8);
    expectNear(pixelsOf(image), {0, 0, 255, 127, 127, 127}, 2, "plain inks");

    ImageData withAlpha;
    // An alpha of 255 everywhere leaves the expected pixels as they were, so the same reference
    // serves for this path too.
    const auto alpha = encodeJpeg(8, 8, 1, std::vector<std::uint8_t>(64, 255));
    ASSERT_TRUE(ImageLoader::loadJPEGWithAlpha(withAlpha, adobe.data(), adobe.size(), alpha.data(), alpha.size()));
    EXPECT_EQ(asRgba(withAlpha), adobeDecoded) << "with an alpha picture";
}

// libjpeg's standard handler calls exit() on a fatal error, which would end the whole test run;
// the loader has to return false instead.
TEST(ImageLoaderJpeg, DamagedFilesFailWithoutEndingTheProcess)
{
    const auto good = encodeJpeg(16, 16, 3, std::vector<std::uint8_t>(std::size_t(16) * 16 * 3, 120));
    // For data that stops within the pixels libjpeg itself only warns and fills in the rest, yet
    // the loader must refuse it. In the marker case no 0xFF follows the start marker until the
    // last byte, so the search for the next marker runs to the end of the file.
    const std::pair<const char*, std::vector<std::uint8_t>> cases[] = {
        {"truncated in the pixels", std::vector<std::uint8_t>(good.begin(), good.end() - 40)},
        {"truncated in the header", std::vector<std::uint8_t>(good.begin(), good.begin() + 30)},
        {"not a jpeg", {1, 2, 3, 4, 5, 6, 7, 8}},
        {"markers searched to the end",
         {0xFF, 0xD8, 0xD8, 0xD8, 0xD8, 0xD8, 0xD8, 0xD8, 0xD8, 0xD8, 0xD8, 0xD8, 0xD8, 0xD8, 0xD8, 0x01, 0xFF}},
        {"empty", {}},
    };
    for (const auto& [what, file] : cases)
    {
        ImageData image;
        EXPECT_FALSE(ImageLoader::loadJPEG(image, file.data(), file.size())) << what;
    }
}

TEST(ImageLoaderJpeg, AlphaCompanionFillsTheFourthByte)
{
    const auto greyColour = encodeJpeg(2, 1, 1, {60, 60});
    const auto colour = encodeJpeg(2, 1, 3, {200, 100, 50, 200, 100, 50});
    const auto greyAlpha = encodeJpeg(2, 1, 1, {255, 255});
    // Red is 128 and the other two are 0, so an alpha taken from the wrong component would miss
    // 128 by far.
    const auto colourAlpha = encodeJpeg(2, 1, 3, {128, 0, 0, 128, 0, 0}); // its first component is used

    struct Case
    {
        const char* what;
        // References to the vectors above, which must therefore outlive the table; a temporary
        // must not be passed here.
        const std::vector<std::uint8_t>& colour;
        const std::vector<std::uint8_t>& alpha;
        std::vector<std::uint8_t> pixels;
    };
    const Case cases[] = {
        {"grey with grey alpha", greyColour, greyAlpha, {60, 60, 60, 255, 60, 60, 60, 255}},
        {"colour with grey alpha", colour, greyAlpha, {50, 100, 200, 255, 50, 100, 200, 255}},
        {"grey with colour alpha", greyColour, colourAlpha, {60, 60, 60, 128, 60, 60, 60, 128}},
    };
    for (const Case& c : cases)
    {
        ImageData image;
        ASSERT_TRUE(
            ImageLoader::loadJPEGWithAlpha(image, c.colour.data(), c.colour.size(), c.alpha.data(), c.alpha.size()))
            << c.what;
        EXPECT_EQ(image.format, TF_A8R8G8B8) << c.what;
        expectNear(pixelsOf(image), c.pixels, 4, c.what);
    }
}

TEST(ImageLoaderJpeg, AlphaOfAnotherSizeOrDamagedFails)
{
    const auto colour = encodeJpeg(2, 2, 1, {1, 2, 3, 4});
    const auto otherSize = encodeJpeg(2, 1, 1, {1, 2});
    // Cuts the 2-byte end marker and the 8 bytes before it from a picture of the right size, so
    // here the damage and not the size is the cause.
    const auto truncatedAlpha = std::vector<std::uint8_t>(colour.begin(), colour.end() - 10);
    for (const auto* alpha : {&otherSize, &truncatedAlpha})
    {
        ImageData image;
        EXPECT_FALSE(ImageLoader::loadJPEGWithAlpha(image, colour.data(), colour.size(), alpha->data(), alpha->size()));
    }
    // The size message belongs to the first case alone. The log is not cleared in this test, so
    // the count also covers earlier tests, none of which may have logged the same line.
    EXPECT_EQ(LogCapture::instance().count("Dimensions of JPEG alpha are different from RGB (2;2) != (2;1)"), 1u);
}

TEST(ImageLoader, FlipChannelsSwapsFirstAndThirdBytes)
{
    std::uint8_t bgra[] = {1, 2, 3, 4, 5, 6, 7, 8};
    flipChannels(TF_A8R8G8B8, 2, bgra, 1);
    // The second vector stands in parentheses because the macro would otherwise split it at its
    // commas.
    EXPECT_EQ(std::vector<std::uint8_t>(bgra, bgra + 8), (std::vector<std::uint8_t>{3, 2, 1, 4, 7, 6, 5, 8}));

    // Pixels of one byte have no third byte to swap with, so the data must stay as it is.
    std::uint8_t grey[] = {1, 2, 3};
    flipChannels(TF_L8, 3, grey, 1);
    EXPECT_EQ(std::vector<std::uint8_t>(grey, grey + 3), (std::vector<std::uint8_t>{1, 2, 3})) << "refused";
}
