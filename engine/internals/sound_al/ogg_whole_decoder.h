#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

// 16-bit little-endian samples of a whole clip.
struct DecodedPcm
{
    int channels = 0;
    long rate = 0;
    std::vector<std::uint8_t> bytes;
};

// Decodes a whole Ogg Vorbis file held in memory, every link of a chained
// one; none when it is not one or its data is broken (logged under the name).
std::optional<DecodedPcm> decodeWholeOgg(const char* name, const std::uint8_t* data, std::size_t size);
