#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

// Frames kept as PNG files and compared with some tolerance: drivers may
// round a blend or a filtered texel differently.
namespace Player
{
struct Picture
{
    uint32_t width = 0;
    uint32_t height = 0;
    // Rows from the top, 4 bytes each in blue, green, red, alpha order, as
    // GameHarness::Frame holds them.
    std::vector<uint8_t> pixels;
};

struct Tolerance
{
    // The largest difference of a channel (blue, green, red) that still counts as equal.
    int channel = 8;
    // The share of pixels allowed beyond it.
    double share = 0.002;
};

struct Comparison
{
    bool matches = false;
    std::size_t pixelsBeyond = 0;
    int largestDifference = 0;
    // Black where the pixels agree within the tolerance, the channel differences
    // scaled up where they do not; the frame's size.
    Picture difference;
};

// Alpha is not compared: the window's picture is opaque. Pictures of
// different sizes never match (the difference picture is then empty).
Comparison compare(const Picture& reference, const Picture& frame, const Tolerance& tolerance = {});

// Writes an opaque RGB PNG; false when the file cannot be written.
bool savePng(const Picture& picture, const std::filesystem::path& file);
// Reads an RGB or RGBA PNG; none when the file is missing or not a PNG.
std::optional<Picture> loadPng(const std::filesystem::path& file);
}
