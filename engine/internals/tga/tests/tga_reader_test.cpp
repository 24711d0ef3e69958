/*
 * Tests the TGA reader on files built in memory. Each picture starts as an 18-byte header from
 * header(), to which a test appends colour map or pixel bytes. OpenedReader connects those bytes
 * to the reader through four callbacks that behave much like the C file functions. The tests call
 * readHeader first, then read the colour map or the lines and compare the bytes, the count of
 * lines and the error code.
 */
#include "engine/internals/tga/tga.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace
{

// The callbacks keep position between 0 and the size of bytes, so the subtraction in sourceRead
// can't go below zero.
struct ByteSource
{
    std::vector<std::uint8_t> bytes;
    long position = 0;
};

ByteSource& sourceOf(Tga::Reader& reader)
{
    return *static_cast<ByteSource*>(reader.userData);
}

int sourceGetc(Tga::Reader& reader)
{
    ByteSource& s = sourceOf(reader);
    // Bytes come back as 0 to 255, so -1 can only mean the end of the data.
    return s.position < long(s.bytes.size()) ? s.bytes[s.position++] : -1;
}

std::size_t sourceRead(Tga::Reader& reader, void* buffer, std::size_t size, std::size_t count)
{
    ByteSource& s = sourceOf(reader);
    const std::size_t available = s.bytes.size() - s.position;
    // Counts whole elements, as fread does: with 5 bytes left, 4 elements of 2 bytes give 2 and
    // leave one byte unread. A size of 0 gives 0 instead of a division by zero.
    const std::size_t elements = std::min(count, size ? available / size : 0);
    std::memcpy(buffer, s.bytes.data() + s.position, elements * size);
    s.position += long(elements * size);
    return elements;
}

int sourceSeek(Tga::Reader& reader, long offset, int whence)
{
    ByteSource& s = sourceOf(reader);
    const long base = whence == SEEK_CUR ? s.position : whence == SEEK_END ? long(s.bytes.size()) : 0;
    // An offset outside the data stops at its nearest end, so a seek here succeeds every time, and
    // a later read just finds no bytes.
    s.position = std::clamp(base + offset, 0L, long(s.bytes.size()));
    return 0;
}

long sourceTell(Tga::Reader& reader)
{
    return sourceOf(reader).position;
}

// Width and height are stored low byte first. In the descriptor, the low four bits are the alpha
// bits, 0x10 means columns run right to left, and the default 0x20 means the top row comes first.
std::vector<std::uint8_t> header(std::uint8_t imageType, std::uint16_t width, std::uint16_t height, std::uint8_t depth,
                                 std::uint8_t descriptor = 0x20, std::uint8_t colourMapType = 0)
{
    return {0,
            colourMapType,
            imageType,
            0,
            0,
            0,
            0,
            0,
            0,
            0,
            0,
            0,
            std::uint8_t(width),
            std::uint8_t(width >> 8),
            std::uint8_t(height),
            std::uint8_t(height >> 8),
            depth,
            descriptor};
}

// The reader keeps a pointer to the source member, so an object must stay where it was built. The
// source is declared first and therefore outlives the reader.
struct OpenedReader
{
    ByteSource source;
    std::unique_ptr<Tga::Reader> reader;

    explicit OpenedReader(std::vector<std::uint8_t> bytes)
    {
        source.bytes = std::move(bytes);
        reader = Tga::openReader(&source, &sourceGetc, &sourceRead, &sourceSeek, &sourceTell);
    }
};

} // namespace

TEST(TgaReader, HeaderFieldsAreDecodedLittleEndian)
{
    // The two bytes of each size differ, so a swapped order would show: the width would read as
    // 0x0201. The descriptor 0x28 is the top-row-first bit plus 8 alpha bits.
    auto bytes = header(2, 0x0102, 0x0304, 24, 0x28);
    OpenedReader opened(bytes);
    ASSERT_EQ(Tga::readHeader(*opened.reader), Tga::TGA_OK);
    const Tga::Header& h = opened.reader->header;
    EXPECT_EQ(h.width, 0x0102);
    EXPECT_EQ(h.height, 0x0304);
    EXPECT_EQ(h.depth, 24);
    EXPECT_EQ(h.alphaBits, 8);
    EXPECT_TRUE(h.verticalFlag);
    EXPECT_FALSE(h.horizontalFlag);
    EXPECT_EQ(opened.reader->position, 18);
}

TEST(TgaReader, HeaderErrors)
{
    struct Case
    {
        const char* what;
        std::vector<std::uint8_t> bytes;
        int error;
    };
    auto shortHeader = header(2, 1, 1, 24);
    // Leaves 10 of the 18 header bytes.
    shortHeader.resize(10);
    const Case cases[] = {
        {"short header", shortHeader, Tga::TGA_READ_FAIL},
        {"colour map with 24 bits", header(1, 1, 1, 24, 0x20, 1), Tga::TGA_UNKNOWN_SUB_FORMAT},
        {"depth 12", header(2, 1, 1, 12), Tga::TGA_UNKNOWN_SUB_FORMAT},
        {"depth 0", header(2, 1, 1, 0), Tga::TGA_UNKNOWN_SUB_FORMAT},
        {"colour map with 8 bits", header(1, 1, 1, 8, 0x20, 1), Tga::TGA_OK},
        {"depth 16", header(2, 1, 1, 16), Tga::TGA_OK},
    };
    for (const Case& c : cases)
    {
        OpenedReader opened(c.bytes);
        EXPECT_EQ(Tga::readHeader(*opened.reader), c.error) << c.what;
        // The code returned must also be kept in the reader, for success as well as for failure.
        EXPECT_EQ(opened.reader->lastError, c.error) << c.what;
    }
}

TEST(TgaReader, RunLengthPacketGoesOnIntoTheNextLine)
{
    // 2x3 grey: a run of 3 pixels of 7 covers line 0 and the start of line
    // 1, a raw packet the rest of line 1 and line 2.
    auto bytes = header(11, 2, 3, 8);
    // The top bit of a packet's first byte marks a run and the other seven hold the count less
    // one: 0x82 repeats 7 three times, and 0x02 is followed by three plain pixels. The lines are
    // thus 7 7, 7 4 and 5 6.
    const std::uint8_t pixels[] = {0x82, 7, 0x02, 4, 5, 6};
    bytes.insert(bytes.end(), std::begin(pixels), std::end(pixels));
    OpenedReader opened(bytes);
    ASSERT_EQ(Tga::readHeader(*opened.reader), Tga::TGA_OK);

    std::uint8_t buffer[6] = {};
    ASSERT_EQ(Tga::readScanlines(*opened.reader, buffer, 0, 3, Tga::TGA_IMAGE_DATA), 3u);
    EXPECT_EQ(std::vector<std::uint8_t>(buffer, buffer + 6), (std::vector<std::uint8_t>{7, 7, 7, 4, 5, 6}));
    EXPECT_EQ(opened.reader->header.imageType, 3) << "the header now describes uncompressed data";
}

TEST(TgaReader, FlippedColumnsReverseThePixelsOfEachLine)
{
    // 0x30 adds the right-to-left bit to the default descriptor.
    auto bytes = header(2, 3, 1, 16, 0x30);
    const std::uint8_t pixels[] = {1, 2, 3, 4, 5, 6};
    bytes.insert(bytes.end(), std::begin(pixels), std::end(pixels));
    OpenedReader opened(bytes);
    ASSERT_EQ(Tga::readHeader(*opened.reader), Tga::TGA_OK);
    EXPECT_TRUE(opened.reader->header.horizontalFlag);

    std::uint8_t buffer[6] = {};
    ASSERT_EQ(Tga::readScanlines(*opened.reader, buffer, 0, 1, Tga::TGA_IMAGE_DATA | Tga::TGA_FLIP_COLUMNS), 1u);
    // Pixels move as whole pairs, (1,2) (3,4) (5,6) to (5,6) (3,4) (1,2), with the bytes inside
    // each pair kept in order.
    EXPECT_EQ(std::vector<std::uint8_t>(buffer, buffer + 6), (std::vector<std::uint8_t>{5, 6, 3, 4, 1, 2}));
}

TEST(TgaReader, ColourMapIsReadAndSkippedBeforeThePixels)
{
    // Two 15-bit entries take two bytes each.
    auto bytes = header(1, 2, 1, 8, 0x20, 1);
    // Low bytes of the colour map's length and of its entry size in bits: two entries of 15 bits.
    bytes[5] = 2;
    bytes[7] = 15;
    const std::uint8_t rest[] = {0x1F, 0x00, 0xE0, 0x03, 1, 0};
    bytes.insert(bytes.end(), std::begin(rest), std::end(rest));
    OpenedReader opened(bytes);
    ASSERT_EQ(Tga::readHeader(*opened.reader), Tga::TGA_OK);
    // 18 header bytes and 2 entries of 2 bytes.
    EXPECT_EQ(opened.reader->header.pixelDataOffset(), 22u);

    std::uint8_t entries[4] = {};
    ASSERT_EQ(Tga::readColourMap(*opened.reader, entries), Tga::TGA_OK);
    EXPECT_EQ(std::vector<std::uint8_t>(entries, entries + 4), (std::vector<std::uint8_t>{0x1F, 0x00, 0xE0, 0x03}));
    std::uint8_t indices[2] = {};
    ASSERT_EQ(Tga::readScanlines(*opened.reader, indices, 0, 1, Tga::TGA_IMAGE_DATA), 1u);
    EXPECT_EQ(std::vector<std::uint8_t>(indices, indices + 2), (std::vector<std::uint8_t>{1, 0}));

    // 20 bytes hold the full header but only half of the map, so the header still reads well and
    // the map fails.
    OpenedReader cut(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 20));
    ASSERT_EQ(Tga::readHeader(*cut.reader), Tga::TGA_OK);
    EXPECT_EQ(Tga::readColourMap(*cut.reader, entries), Tga::TGA_READ_FAIL);
}

TEST(TgaReader, FlippedRowsAndChannelSwap)
{
    // A descriptor of 0 leaves the top-row-first bit unset, so the flag for flipping rows has
    // something to turn round.
    auto bytes = header(2, 1, 2, 24, 0);
    const std::uint8_t pixels[] = {1, 2, 3, 4, 5, 6}; // bottom row first
    bytes.insert(bytes.end(), std::begin(pixels), std::end(pixels));
    OpenedReader opened(bytes);
    ASSERT_EQ(Tga::readHeader(*opened.reader), Tga::TGA_OK);

    std::uint8_t buffer[6] = {};
    ASSERT_EQ(Tga::readScanlines(*opened.reader, buffer, 0, 2, Tga::TGA_IMAGE_DATA | Tga::TGA_FLIP_ROWS | Tga::TGA_RGB),
              2u);
    // Swapping the rows gives 4 5 6 1 2 3, and reversing the three channels of each pixel then
    // gives 6 5 4 3 2 1.
    EXPECT_EQ(std::vector<std::uint8_t>(buffer, buffer + 6), (std::vector<std::uint8_t>{6, 5, 4, 3, 2, 1}));
}

TEST(TgaReader, ShortPixelDataReportsTheLinesRead)
{
    auto bytes = header(2, 2, 3, 8);
    const std::uint8_t pixels[] = {1, 2, 3, 4, 5}; // the third line lacks a byte
    bytes.insert(bytes.end(), std::begin(pixels), std::end(pixels));
    OpenedReader opened(bytes);
    ASSERT_EQ(Tga::readHeader(*opened.reader), Tga::TGA_OK);

    std::uint8_t buffer[6] = {};
    // Three lines of 2 bytes need 6 and there are 5: the two whole lines are counted, and the
    // failure shows only in lastError.
    EXPECT_EQ(Tga::readScanlines(*opened.reader, buffer, 0, 3, Tga::TGA_IMAGE_DATA), 2u);
    EXPECT_EQ(opened.reader->lastError, Tga::TGA_READ_FAIL);
}

TEST(TgaReader, LinesBeyondThePictureAreRefused)
{
    auto bytes = header(2, 1, 2, 8);
    bytes.insert(bytes.end(), {1, 2, 3});
    OpenedReader opened(bytes);
    ASSERT_EQ(Tga::readHeader(*opened.reader), Tga::TGA_OK);
    std::uint8_t buffer[2] = {};
    EXPECT_EQ(Tga::readScanlines(*opened.reader, buffer, 1, 2, Tga::TGA_IMAGE_DATA), 0u);
}

TEST(TgaReader, FifteenAndSixteenBitLinesKeepTheirTwoBytes)
{
    // 15 bits must round up to two bytes a pixel, so both depths read 4 bytes for a line of two
    // pixels.
    for (std::uint8_t depth : {15, 16})
    {
        auto bytes = header(2, 2, 1, depth);
        bytes.insert(bytes.end(), {1, 2, 3, 4});
        OpenedReader opened(bytes);
        ASSERT_EQ(Tga::readHeader(*opened.reader), Tga::TGA_OK);
        std::uint8_t buffer[4] = {};
        EXPECT_EQ(Tga::readScanlines(*opened.reader, buffer, 0, 1, Tga::TGA_IMAGE_DATA), 1u) << int(depth);
        EXPECT_EQ(std::vector<std::uint8_t>(buffer, buffer + 4), (std::vector<std::uint8_t>{1, 2, 3, 4})) << int(depth);
        EXPECT_EQ(opened.reader->lastError, Tga::TGA_OK);
    }
}

TEST(TgaReader, ErrorTexts)
{
    EXPECT_STREQ(Tga::errorText(0), "Success");
    EXPECT_STREQ(Tga::errorText(4), "Seek failed");
    EXPECT_STREQ(Tga::errorText(7), "Unknown sub-format");
    // Codes past the known ones and negative ones share a general text.
    EXPECT_STREQ(Tga::errorText(8), "Error");
    EXPECT_STREQ(Tga::errorText(-3), "Error");
}
