#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace LyingZipDetail
{
inline void put16(std::string& out, std::uint32_t value)
{
    out += static_cast<char>(value & 0xff);
    out += static_cast<char>((value >> 8) & 0xff);
}

inline void put32(std::string& out, std::uint32_t value)
{
    put16(out, value & 0xffff);
    put16(out, value >> 16);
}
}

// The bytes of a zip archive with one deflated entry whose headers claim
// claimedSize bytes while its data inflates to content only, as a damaged or
// crafted "resources.pak" may.
inline std::string lyingZip(std::string_view entryName, std::string_view content, std::uint32_t claimedSize)
{
    using LyingZipDetail::put16;
    using LyingZipDetail::put32;

    // One final stored deflate block.
    std::string deflated(1, '\x01');
    put16(deflated, static_cast<std::uint32_t>(content.size()));
    put16(deflated, ~static_cast<std::uint32_t>(content.size()));
    deflated += content;

    std::string zip;
    constexpr std::uint32_t deflate = 8;
    constexpr std::uint32_t dosDate = 0x21; // 1 January 1980
    const auto putMethodSizesAndName = [&] {
        put16(zip, 0); // flags
        put16(zip, deflate);
        put16(zip, 0); // time
        put16(zip, dosDate);
        put32(zip, 0); // no CRC: the reader then checks none
        put32(zip, static_cast<std::uint32_t>(deflated.size()));
        put32(zip, claimedSize);
        put16(zip, static_cast<std::uint32_t>(entryName.size()));
        put16(zip, 0); // extra field length
    };

    put32(zip, 0x04034b50); // local file header
    put16(zip, 20);         // version needed
    putMethodSizesAndName();
    zip += entryName;
    zip += deflated;

    const auto directoryOffset = static_cast<std::uint32_t>(zip.size());
    put32(zip, 0x02014b50); // central directory header
    put16(zip, 20);         // version made by
    put16(zip, 20);         // version needed
    putMethodSizesAndName();
    put16(zip, 0); // comment length
    put16(zip, 0); // disk
    put16(zip, 0); // internal attributes
    put32(zip, 0); // external attributes
    put32(zip, 0); // local header offset
    zip += entryName;
    const auto directorySize = static_cast<std::uint32_t>(zip.size()) - directoryOffset;

    put32(zip, 0x06054b50); // end of central directory
    put16(zip, 0);
    put16(zip, 0);
    put16(zip, 1);
    put16(zip, 1);
    put32(zip, directorySize);
    put32(zip, directoryOffset);
    put16(zip, 0);
    return zip;
}
