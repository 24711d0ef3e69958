#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

// Small Ogg Theora videos made on the spot by libtheoraenc, for tests,
// benchmarks and fuzzing seeds.
namespace TheoraTestVideo
{
// Y, Cb and Cr of one pixel.
using Yuv = std::array<std::uint8_t, 3>;

struct Clip
{
    std::uint32_t width = 32; // the picture
    std::uint32_t height = 32;
    std::uint32_t offsetX = 0; // the picture's place in the coded frame, from its top left
    std::uint32_t offsetY = 0;
    std::uint32_t fps = 25;
    int frames = 1;
    // The colour of picture pixel (x, y) in frame n; the coded frame around
    // the picture is filled with a colour no test expects.
    std::function<Yuv(int frame, std::uint32_t x, std::uint32_t y)> colour = [](int, std::uint32_t, std::uint32_t) {
        return Yuv{128, 128, 128};
    };
    // A second logical stream (not Theora) multiplexed in front of the video.
    bool otherStream = false;
    // The packet of this frame is marked as a header, which no decoder takes
    // among the frames.
    int corruptFrame = -1;
    // Chroma at every pixel (4:4:4) rather than one sample per 2 x 2 pixels.
    bool fullChroma = false;
};

std::vector<std::uint8_t> encode(const Clip& clip);

// The file with bytes of its identification header (the first page's
// packet) replaced from `offset` on, its page's checksum made right again.
std::vector<std::uint8_t> withInfoHeaderBytes(std::vector<std::uint8_t> file, std::size_t offset,
                                              const std::vector<std::uint8_t>& bytes);

// A frame whose every pixel tells its index: luma 16 + 8 × index.
Yuv frameMarker(int frame);
// The index of the marker drawn in this grey (the nearest one): the player
// stretches video-range luma by 255/219.
int frameOfGrey(int grey);
// A 16 x 16 clip of the given number of frames, each filled with its marker.
Clip markedFrames(int frames);
}
