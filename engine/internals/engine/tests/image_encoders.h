#pragma once

#include <cstdint>
#include <functional>
#include <vector>

// Writers of small test pictures with the real libpng and libjpeg encoders,
// and TGA files assembled byte by byte.
namespace TestImages
{

struct PngPicture
{
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    int bitDepth = 8;
    int colourType = 0; // PNG_COLOR_TYPE_*
    bool interlaced = false;
    std::vector<std::uint8_t> palette;      // red, green, blue triples
    std::vector<std::uint8_t> transparency; // tRNS alphas of the palette entries
    std::vector<std::uint8_t> rows;         // packed rows in PNG order (red first)
};

std::vector<std::uint8_t> encodePng(const PngPicture& picture);

// components 1 (grey), 3 (red, green, blue in that order) or 4 (cyan,
// magenta, yellow and black ink, 255 full, without Adobe's marker).
std::vector<std::uint8_t> encodeJpeg(std::uint32_t width, std::uint32_t height, int components,
                                     const std::vector<std::uint8_t>& pixels, int quality = 100,
                                     bool progressive = false);

struct TgaPicture
{
    std::uint16_t width = 0;
    std::uint16_t height = 0;
    std::uint8_t depth = 24;
    bool rowsFromTop = true;
    bool runLength = false;
    std::vector<std::uint8_t> colourMap;     // 24-bit entries; makes a colour-mapped file
    std::vector<std::uint8_t> topDownPixels; // file byte order (blue first), rows from the top
};

std::vector<std::uint8_t> encodeTga(const TgaPicture& picture);

// An uncompressed 32-bit TGA of argb(x, y), rows from the top.
std::vector<std::uint8_t> encodeArgbTga(std::uint16_t width, std::uint16_t height,
                                        const std::function<std::uint32_t(int, int)>& argb);

} // namespace TestImages
