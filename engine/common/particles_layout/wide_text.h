#pragma once

#include <string>
#include <string_view>

// Layout files hold single-byte text; block and connector names are wide.
// Widening maps each byte to the character of the same value, narrowing keeps
// each character's low byte, so ASCII names survive the round trip.
inline std::wstring widenBytes(std::string_view text)
{
    std::wstring wide;
    wide.reserve(text.size());
    for (const char c : text)
        wide += static_cast<wchar_t>(static_cast<unsigned char>(c));
    return wide;
}

inline std::string narrowToLowBytes(std::wstring_view text)
{
    std::string narrow;
    narrow.reserve(text.size());
    for (const wchar_t c : text)
        narrow += static_cast<char>(static_cast<unsigned char>(c & 0xFF));
    return narrow;
}
