/*
 * Builds PNG, JPEG and TGA files in memory as input for image tests. PNG and JPEG data run through
 * libpng and libjpeg into a byte vector, while a TGA is put together by hand as header, colour map
 * and lines; encodeArgbTga only arranges its pixels and passes them to encodeTga. Rows are
 * addressed from width, height and depth alone, so the caller's pixel vectors must be large enough
 * for them. A libpng error is thrown as an exception, but libjpeg's standard error handler ends
 * the process.
 */
#include "engine/internals/engine/tests/image_encoders.h"

#include <algorithm>
#include <csetjmp>
#include <cstdlib>
#include <cstdio>
#include <jpeglib.h>
#include <png.h>
#include <stdexcept>

namespace TestImages
{
namespace
{

// libpng hands over the file piece by piece; the io pointer is the vector given to
// png_set_write_fn.
void appendPngBytes(png_structp png, png_bytep data, png_size_t length)
{
    auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// Needed although a vector has nothing to flush: with a null callback libpng may use its default,
// which takes the io pointer for a FILE.
void flushNothing(png_structp) {}

// Bytes of one packed row, rounded up: four 1-bit grey pixels take (4 + 7) / 8 = 1 byte, one
// 16-bit RGB pixel takes 6. Grey and palette pictures have one channel.
std::size_t pngRowSize(const PngPicture& p)
{
    int channels = 1;
    if (p.colourType == PNG_COLOR_TYPE_RGB)
        channels = 3;
    else if (p.colourType == PNG_COLOR_TYPE_RGB_ALPHA)
        channels = 4;
    else if (p.colourType == PNG_COLOR_TYPE_GRAY_ALPHA)
        channels = 2;
    return (std::size_t(p.width) * channels * p.bitDepth + 7) / 8;
}

void appendRunLengthLine(std::vector<std::uint8_t>& out, const std::uint8_t* line, unsigned width, unsigned pixelSize)
{
    // Runs of equal pixels become run packets, the rest raw packets.
    const std::size_t step = pixelSize;
    unsigned x = 0;
    while (x < width)
    {
        unsigned run = 1;
        while (x + run < width && run < 128 &&
               std::equal(line + (x + run) * step, line + (x + run + 1) * step, line + x * step))
            ++run;
        if (run > 1)
        {
            // The high bit marks a run and the low seven hold its length less one: a run of 2
            // gives 129, the longest of 128 gives 255.
            out.push_back(std::uint8_t(127 + run));
            out.insert(out.end(), line + x * step, line + (x + 1) * step);
            x += run;
            continue;
        }
        // Grows until a pixel equals the one before it. That pixel's twin is already in the raw
        // packet, so A B B B becomes raw A B and then a run of two B.
        unsigned raw = 1;
        while (x + raw < width && raw < 128 &&
               !std::equal(line + (x + raw) * step, line + (x + raw + 1) * step, line + (x + raw - 1) * step))
            ++raw;
        out.push_back(std::uint8_t(raw - 1));
        out.insert(out.end(), line + x * step, line + (x + raw) * step);
        x += raw;
    }
}

} // namespace

std::vector<std::uint8_t> encodePng(const PngPicture& p)
{
    std::vector<std::uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports errors by jumping back here, so the structs are released before the exception
    // leaves.
    if (setjmp(png_jmpbuf(png)))
    {
        png_destroy_write_struct(&png, &info);
        throw std::runtime_error("PNG encoding failed");
    }
    png_set_write_fn(png, &out, &appendPngBytes, &flushNothing);
    png_set_IHDR(png, info, p.width, p.height, p.bitDepth, p.colourType,
                 p.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (!p.palette.empty())
        png_set_PLTE(png, info, reinterpret_cast<png_const_colorp>(p.palette.data()), int(p.palette.size() / 3));
    // May hold fewer alphas than the palette has entries; the remaining entries are opaque.
    if (!p.transparency.empty())
        png_set_tRNS(png, info, p.transparency.data(), int(p.transparency.size()), nullptr);
    png_write_info(png, info);
    // png_write_image makes all the Adam7 passes itself and therefore needs every row at once.
    std::vector<png_bytep> rows(p.height);
    for (std::uint32_t y = 0; y < p.height; ++y)
        rows[y] = const_cast<png_bytep>(p.rows.data() + y * pngRowSize(p));
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

std::vector<std::uint8_t> encodeJpeg(std::uint32_t width, std::uint32_t height, int components,
                                     const std::vector<std::uint8_t>& pixels, int quality, bool progressive)
{
    jpeg_compress_struct info;
    jpeg_error_mgr error;
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    // With a null buffer and size 0 libjpeg allocates the memory itself, and the caller has to
    // free it.
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = width;
    info.image_height = height;
    info.input_components = components;
    // Must be set before jpeg_set_defaults, which derives the file's colour space from it.
    info.in_color_space = components == 1 ? JCS_GRAYSCALE : components == 4 ? JCS_CMYK : JCS_RGB;
    jpeg_set_defaults(&info);
    if (components == 4)
    {
        jpeg_set_colorspace(&info, JCS_CMYK);
        // Has to follow the calls above, as choosing CMYK switches the marker on.
        info.write_Adobe_marker = FALSE;
    }
    jpeg_set_quality(&info, quality, TRUE);
    if (components == 3)
    {
        // No chroma subsampling, so small test pictures keep their colours.
        info.comp_info[0].h_samp_factor = 1;
        info.comp_info[0].v_samp_factor = 1;
    }
    if (progressive)
        jpeg_simple_progression(&info);
    jpeg_start_compress(&info, TRUE);
    // jpeg_write_scanlines advances next_scanline, which ends the loop.
    while (info.next_scanline < height)
    {
        JSAMPROW row = const_cast<JSAMPROW>(pixels.data() + std::size_t(info.next_scanline) * width * components);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    // Buffer and size are final only after jpeg_finish_compress, since the buffer may be replaced
    // as it grows.
    std::vector<std::uint8_t> out(buffer, buffer + size);
    std::free(buffer);
    return out;
}

std::vector<std::uint8_t> encodeTga(const TgaPicture& p)
{
    const bool mapped = !p.colourMap.empty();
    const std::uint16_t mapLength = std::uint16_t(p.colourMap.size() / 3);
    // 1 is colour-mapped, 2 true colour and 3 grey; adding 8 makes the run-length kind, so 24-bit
    // run-length is 10.
    std::uint8_t imageType = mapped ? 1 : p.depth == 8 ? 3 : 2;
    if (p.runLength)
        imageType += 8;
    // The 18-byte header, with 16-bit values low byte first: a width of 300 is stored as 44, 1. In
    // the last byte 0x20 says that rows start at the top, and the low bits count the alpha bits.
    std::vector<std::uint8_t> out = {0,
                                     std::uint8_t(mapped ? 1 : 0),
                                     imageType,
                                     0,
                                     0,
                                     std::uint8_t(mapLength),
                                     std::uint8_t(mapLength >> 8),
                                     std::uint8_t(mapped ? 24 : 0),
                                     0,
                                     0,
                                     0,
                                     0,
                                     std::uint8_t(p.width),
                                     std::uint8_t(p.width >> 8),
                                     std::uint8_t(p.height),
                                     std::uint8_t(p.height >> 8),
                                     p.depth,
                                     std::uint8_t((p.rowsFromTop ? 0x20 : 0) | (p.depth == 32 ? 8 : 0))};
    const unsigned pixelSize = p.depth / 8;
    const std::size_t lineSize = std::size_t(p.width) * pixelSize;
    // Run-length lines are at most one header byte longer per pixel.
    out.reserve(out.size() + p.colourMap.size() + std::size_t(p.height) * (lineSize + p.width));
    out.insert(out.end(), p.colourMap.begin(), p.colourMap.end());
    for (unsigned i = 0; i < p.height; ++i)
    {
        // The input is always top-down, so a bottom-up file of two rows takes row 1 first and then
        // row 0. Run-length packets end with their line.
        const unsigned row = p.rowsFromTop ? i : p.height - 1 - i;
        const std::uint8_t* line = p.topDownPixels.data() + row * lineSize;
        if (p.runLength)
            appendRunLengthLine(out, line, p.width, pixelSize);
        else
            out.insert(out.end(), line, line + lineSize);
    }
    return out;
}

std::vector<std::uint8_t> encodeArgbTga(std::uint16_t width, std::uint16_t height,
                                        const std::function<std::uint32_t(int, int)>& argb)
{
    TgaPicture tga;
    tga.width = width;
    tga.height = height;
    tga.depth = 32;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const std::uint32_t c = argb(x, y);
            // Lowest byte first gives blue, green, red, alpha: 0x80FF0000 is stored as 0, 0, 255,
            // 128.
            for (int shift : {0, 8, 16, 24})
                tga.topDownPixels.push_back(std::uint8_t(c >> shift));
        }
    return encodeTga(tga);
}

} // namespace TestImages
