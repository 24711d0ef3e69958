#pragma once

#include <string>

// Conversions of wide strings to the forms archives store them in. A wide
// character is a Unicode code point here; stored text is UTF-16 (binary) or
// UTF-8 (XML). Characters beyond the first plane become surrogate pairs and
// come back whole; what cannot be encoded becomes U+FFFD.
namespace WideText
{
std::u16string toUtf16(const std::wstring& text);
std::wstring fromUtf16(const std::u16string& text);
std::string toUtf8(const std::wstring& text);
std::wstring fromUtf8(const std::string& text);
}
