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

// Decodes a whole Ogg Vorbis file held in memory; none when it is not one or
// its data is broken (logged).
std::optional<DecodedPcm> decodeWholeOgg(const std::uint8_t* data, std::size_t size);
