#pragma once

#include <png.h>

#include <csetjmp>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

// Bare libpng for the benchmarks: the pictures they load and the baseline
// decoder they are measured against.
namespace BarePng
{
struct Image
{
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels; // rows from the top, blue green red alpha
};

// A noisy square picture, so that the encoder cannot shrink it to nothing.
inline std::vector<std::uint8_t> encodeNoisy(int side, std::uint32_t seed)
{
    std::vector<std::uint8_t> rgba(std::size_t(side) * side * 4);
    std::uint32_t noise = seed;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
        {
            noise = noise * 1664525u + 1013904223u;
            std::uint8_t* pixel = &rgba[(std::size_t(y) * side + x) * 4];
            pixel[0] = static_cast<std::uint8_t>(x + (noise >> 28));
            pixel[1] = static_cast<std::uint8_t>(y * 2 + (noise >> 29));
            pixel[2] = static_cast<std::uint8_t>((x ^ y) + (noise >> 30));
            pixel[3] = static_cast<std::uint8_t>(255 - (noise >> 27));
        }
    std::vector<std::uint8_t> png;
    png_structp write = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(write);
    if (setjmp(png_jmpbuf(write)))
    {
        png_destroy_write_struct(&write, &info);
        return {};
    }
    png_set_write_fn(
        write, &png,
        [](png_structp writer, png_bytep data, png_size_t length) {
            auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(writer));
            out->insert(out->end(), data, data + length);
        },
        nullptr);
    png_set_IHDR(write, info, side, side, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(write, info);
    for (int y = 0; y < side; ++y)
        png_write_row(write, &rgba[std::size_t(y) * side * 4]);
    png_write_end(write, nullptr);
    png_destroy_write_struct(&write, &info);
    return png;
}

// Decodes to 32-bit BGRA, as the texture loader hands pixels to the device.
// The image's buffer is reused, so a loop decoding into one image does not
// allocate once it has grown.
inline bool decodeBgra(const std::uint8_t* data, std::size_t size, Image& image)
{
    struct MemoryReader
    {
        const std::uint8_t* data;
        std::size_t size;
        std::size_t offset = 0;
    };
    png_structp read = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(read);
    MemoryReader reader{data, size};
    if (setjmp(png_jmpbuf(read)))
    {
        png_destroy_read_struct(&read, &info, nullptr);
        return false;
    }
    png_set_read_fn(read, &reader, [](png_structp png, png_bytep out, png_size_t length) {
        auto* source = static_cast<MemoryReader*>(png_get_io_ptr(png));
        if (source->offset + length > source->size)
            png_error(png, "truncated");
        std::memcpy(out, source->data + source->offset, length);
        source->offset += length;
    });
    png_read_info(read, info);
    png_set_expand(read);
    png_set_strip_16(read);
    png_set_bgr(read);
    png_set_filler(read, 0xff, PNG_FILLER_AFTER);
    png_read_update_info(read, info);
    image.width = static_cast<int>(png_get_image_width(read, info));
    image.height = static_cast<int>(png_get_image_height(read, info));
    const std::size_t rowBytes = png_get_rowbytes(read, info);
    image.pixels.resize(rowBytes * image.height);
    std::vector<png_bytep> rows(image.height);
    for (int y = 0; y < image.height; ++y)
        rows[y] = &image.pixels[y * rowBytes];
    png_read_image(read, rows.data());
    png_read_end(read, nullptr);
    png_destroy_read_struct(&read, &info, nullptr);
    return true;
}
}
