/*
 * Converts strings one character at a time and reports no errors: what has no valid form turns
 * into U+FFFD. The two stored forms differ on lone surrogates, which pass through UTF-16 unchanged
 * in both directions but are replaced in UTF-8. For UTF-8 the work lies in an encoder and a
 * decoder for single characters, with the public functions looping over them.
 */
#include "engine/internals/serialize/wide_text.h"

namespace WideText
{
namespace
{
constexpr char32_t replacement = 0xFFFD;
constexpr char32_t maxCodePoint = 0x10FFFF;

bool isHighSurrogate(char32_t c)
{
    return c >= 0xD800 && c <= 0xDBFF;
}
bool isLowSurrogate(char32_t c)
{
    return c >= 0xDC00 && c <= 0xDFFF;
}
bool isSurrogate(char32_t c)
{
    return c >= 0xD800 && c <= 0xDFFF;
}

// The lead byte tells the length and each further byte carries six bits. U+00E9 takes two bytes:
// 0xC0 | 3 gives C3, and 0x80 | 0x29 gives A9.
void appendUtf8(std::string& out, char32_t c)
{
    if (c > maxCodePoint || isSurrogate(c))
        c = replacement;
    if (c < 0x80)
    {
        out += static_cast<char>(c);
    }
    else if (c < 0x800)
    {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    else if (c < 0x10000)
    {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    else
    {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Decodes one character at text[i] and advances i; a malformed sequence
// yields U+FFFD and skips one byte.
char32_t decodeUtf8(const std::string& text, std::size_t& i)
{
    // Where char is signed, bytes from 0x80 up would be negative and pass for ASCII below.
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    if (lead < 0x80)
    {
        ++i;
        return lead;
    }
    std::size_t length = 0;
    char32_t c = 0;
    // The smallest value that needs this length; anything lower is an overlong form.
    char32_t minimum = 0;
    if ((lead & 0xE0) == 0xC0)
    {
        length = 2;
        c = lead & 0x1F;
        minimum = 0x80;
    }
    else if ((lead & 0xF0) == 0xE0)
    {
        length = 3;
        c = lead & 0x0F;
        minimum = 0x800;
    }
    else if ((lead & 0xF8) == 0xF0)
    {
        length = 4;
        c = lead & 0x07;
        minimum = 0x10000;
    }
    // The whole length is checked here, so the loop below cannot read past the end.
    if (length == 0 || i + length > text.size())
    {
        ++i;
        return replacement;
    }
    for (std::size_t k = 1; k < length; ++k)
    {
        // Skipping just the lead byte keeps a good character behind a broken one: C3 41 gives
        // U+FFFD and then "A".
        if ((byte(i + k) & 0xC0) != 0x80)
        {
            ++i;
            return replacement;
        }
        c = (c << 6) | (byte(i + k) & 0x3F);
    }
    if (c < minimum || c > maxCodePoint || isSurrogate(c))
    {
        ++i;
        return replacement;
    }
    i += length;
    return c;
}
}

std::u16string toUtf16(const std::wstring& text)
{
    std::u16string out;
    out.reserve(text.size());
    for (const wchar_t wide : text)
    {
        auto c = static_cast<char32_t>(wide);
        if (c > maxCodePoint)
            c = replacement;
        if (c < 0x10000)
        {
            // A lone surrogate is kept as it is, so the text comes back unchanged.
            out += static_cast<char16_t>(c);
        }
        else
        {
            // U+1F600 leaves 0xF600: the upper ten bits, 0x3D, give D83D and the lower ten, 0x200,
            // give DE00.
            c -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (c >> 10));
            out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
        }
    }
    return out;
}

std::wstring fromUtf16(const std::u16string& text)
{
    std::wstring out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i)
    {
        const char32_t c = text[i];
        // A high surrogate without a low one behind it, or at the very end, is copied as it is.
        if (isHighSurrogate(c) && i + 1 < text.size() && isLowSurrogate(text[i + 1]))
        {
            out += static_cast<wchar_t>(0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00));
            ++i;
        }
        else
        {
            out += static_cast<wchar_t>(c);
        }
    }
    return out;
}

std::string toUtf8(const std::wstring& text)
{
    std::string out;
    out.reserve(text.size());
    for (const wchar_t wide : text)
        appendUtf8(out, static_cast<char32_t>(wide));
    return out;
}

std::wstring fromUtf8(const std::string& text)
{
    std::wstring out;
    out.reserve(text.size());
    // There is no step here because decodeUtf8 moves i forward by at least one byte.
    for (std::size_t i = 0; i < text.size();)
        out += static_cast<wchar_t>(decodeUtf8(text, i));
    return out;
}
}
