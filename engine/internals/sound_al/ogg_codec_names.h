#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// What the streams an Ogg file begins with hold, in words for a line that
// says why it is no Ogg Vorbis: "it holds Opus, not Vorbis".
std::string describeOggCodecs(const std::uint8_t* data, std::size_t size);
