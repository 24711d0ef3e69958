/*
 * Checks what a TexelContent concludes about a texture from the bytes uploaded to it: whether
 * every alpha is whole and whether all texels are alike. A table replays uploads into a fresh
 * object, perhaps followed by drawnInto(), and compares both answers; a second test passes
 * single-byte formats directly. The order of uploads counts, since a part is judged together with
 * what was known before, while a new whole replaces it. An answer is true only when proven, so
 * doubt reads as false.
 */
#include "platform/gpu/texel_content.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace Platform::Gpu
{
namespace
{
// Texels of an area as ARGB words, stored as the formats keep them (blue first).
struct Upload
{
    PixelRect area;
    // Rows follow each other without gaps, so there must be exactly width times height of the area
    // here.
    std::vector<uint32_t> texels;
};

void upload(TexelContent& content, const Upload& part)
{
    std::vector<uint8_t> bytes(part.texels.size() * 4);
    std::memcpy(bytes.data(), part.texels.data(), bytes.size());
    // The two 2s are the size of the whole texture, by which a part can be told from a full
    // upload. The last argument is the distance between rows in bytes: 8 for an area two texels
    // wide, 4 for one.
    content.uploaded(part.area, 2, 2, bytes.data(), size_t(part.area.width()) * 4);
}

constexpr PixelRect Whole{0, 0, 2, 2};
constexpr uint32_t Opaque = 0xFF102030;
// One step of blue away from Opaque, so texels must match exactly to count as alike.
constexpr uint32_t Other = 0xFF102031;
constexpr uint32_t HalfSeen = 0x80102030;

// What a 2 by 2 texture knows after a series of uploads into it.
TEST(TexelContentTest, KnowsOnlyWhatEveryUploadSoFarProves)
{
    struct Case
    {
        const char* name;
        Format format;
        std::vector<Upload> uploads;
        bool drawnIntoAfter;
        bool everyAlphaWhole;
        bool allTexelsAlike;
    };
    // An opaque part proves nothing about the texels beside it: after a half-seen whole, three
    // texels still have alpha 0x80. For X8R8G8B8 the top byte is neither alpha nor part of the
    // colour, so 0x00 and 0x12 there count as alike, and alpha stays whole even after drawing.
    const Case cases[] = {
        {"nothing uploaded yet", Format::A8R8G8B8, {}, false, false, false},
        {"one colour, opaque", Format::A8R8G8B8, {{Whole, {Opaque, Opaque, Opaque, Opaque}}}, false, true, true},
        {"one texel half seen", Format::A8R8G8B8, {{Whole, {Opaque, Opaque, HalfSeen, Opaque}}}, false, false, false},
        {"the end of a row another colour",
         Format::A8R8G8B8,
         {{Whole, {Opaque, Other, Opaque, Opaque}}},
         false,
         true,
         false},
        {"a part that agrees",
         Format::A8R8G8B8,
         {{Whole, {Opaque, Opaque, Opaque, Opaque}}, {{1, 1, 2, 2}, {Opaque}}},
         false,
         true,
         true},
        {"a half-seen part over an opaque whole",
         Format::A8R8G8B8,
         {{Whole, {Opaque, Opaque, Opaque, Opaque}}, {{0, 1, 2, 2}, {Opaque, HalfSeen}}},
         false,
         false,
         false},
        {"an opaque part beside a half-seen texel",
         Format::A8R8G8B8,
         {{Whole, {HalfSeen, HalfSeen, HalfSeen, HalfSeen}}, {{1, 1, 2, 2}, {Opaque}}},
         false,
         false,
         false},
        {"a part of another colour",
         Format::A8R8G8B8,
         {{Whole, {Opaque, Opaque, Opaque, Opaque}}, {{0, 0, 1, 1}, {Other}}},
         false,
         true,
         false},
        {"a new whole after a half-seen one",
         Format::A8R8G8B8,
         {{Whole, {HalfSeen, Opaque, Opaque, Opaque}}, {Whole, {Opaque, Opaque, Opaque, Opaque}}},
         false,
         true,
         true},
        {"drawn into after an opaque upload",
         Format::A8R8G8B8,
         {{Whole, {Opaque, Opaque, Opaque, Opaque}}},
         true,
         false,
         false},
        {"no alpha to read, unused bytes differing",
         Format::X8R8G8B8,
         {{Whole, {0x00102030, 0x12102030, 0x00102030, 0x00102030}}},
         false,
         true,
         true},
        {"no alpha to read, drawn into", Format::X8R8G8B8, {}, true, true, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TexelContent content(c.format);
        for (const Upload& part : c.uploads)
            upload(content, part);
        if (c.drawnIntoAfter)
            content.drawnInto();
        EXPECT_EQ(content.everyAlphaWhole(), c.everyAlphaWhole);
        EXPECT_EQ(content.allTexelsAlike(), c.allTexelsAlike);
    }
}

TEST(TexelContentTest, ReadsTheAlphaOfSingleChannelFormats)
{
    TexelContent alpha(Format::A8);
    const uint8_t whole[] = {255, 255, 255, 255};
    // One byte a texel makes the rows 2 bytes apart.
    alpha.uploaded(Whole, 2, 2, whole, 2);
    EXPECT_TRUE(alpha.everyAlphaWhole());
    // A single 254 is enough to lose whole alpha.
    const uint8_t faded[] = {255, 255, 254, 255};
    alpha.uploaded(Whole, 2, 2, faded, 2);
    EXPECT_FALSE(alpha.everyAlphaWhole());

    TexelContent luminance(Format::L8);
    // Zero luminance is black, not transparent: L8 holds no alpha, so its bytes must not be read
    // as one.
    const uint8_t grey[] = {0, 0, 0, 0};
    luminance.uploaded(Whole, 2, 2, grey, 2);
    EXPECT_TRUE(luminance.everyAlphaWhole());
    EXPECT_TRUE(luminance.allTexelsAlike());
}
}
}
