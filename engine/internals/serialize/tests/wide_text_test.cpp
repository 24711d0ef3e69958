/*
 * Checks the wide string conversions against fixed expectations, UTF-16 mostly by going there and
 * back, UTF-8 separately in each direction. The values above 0xFFFF need a wchar_t of 32 bits.
 */
#include "engine/internals/serialize/wide_text.h"

#include <gtest/gtest.h>

namespace
{
TEST(WideText, Utf16KeepsEveryCharacterAndLoneSurrogates)
{
    const std::wstring texts[] = {L"", L"plain", L"\u00E9\u4E2D", L"\U0001F600\U0010FFFF", {wchar_t(0xD800), L'x'}};
    for (const std::wstring& text : texts)
        EXPECT_EQ(WideText::fromUtf16(WideText::toUtf16(text)), text);
    EXPECT_EQ(WideText::toUtf16(L"\U0001F600"), u"\xD83D\xDE00");
    // One past the last code point has no surrogate pair, so it is replaced.
    EXPECT_EQ(WideText::toUtf16({wchar_t(0x110000)}), u"\xFFFD");
}

TEST(WideText, Utf8Conversions)
{
    struct Case
    {
        std::string utf8;
        std::wstring wide;
    };
    // A malformed sequence costs one replacement for each byte skipped: C0 fails as overlong, then
    // AF is tried alone and is no lead byte.
    const Case cases[] = {
        {"", L""},
        {"abc", L"abc"},
        {"\xC3\xA9t\xC3\xA9", L"\u00E9t\u00E9"},
        {"\xF0\x9F\x98\x80", L"\U0001F600"},
        {"\xFF", L"\uFFFD"},                               // not a lead byte
        {"\xC3", L"\uFFFD"},                               // cut short
        {"\xC0\xAF", L"\uFFFD\uFFFD"},                     // overlong
        {"\xED\xA0\x80", L"\uFFFD\uFFFD\uFFFD"},           // an encoded surrogate
        {"\xF4\x90\x80\x80", L"\uFFFD\uFFFD\uFFFD\uFFFD"}, // beyond U+10FFFF
    };
    for (const Case& c : cases)
        EXPECT_EQ(WideText::fromUtf8(c.utf8), c.wide) << c.utf8;
    EXPECT_EQ(WideText::toUtf8(L"\u00E9\U0001F600"), "\xC3\xA9\xF0\x9F\x98\x80");
    // Unlike UTF-16, UTF-8 does not keep a lone surrogate.
    EXPECT_EQ(WideText::toUtf8({wchar_t(0xDC00)}), "\xEF\xBF\xBD");
}
}
