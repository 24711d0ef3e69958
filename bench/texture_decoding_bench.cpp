// Decoding through the engine's image loader (what the texture loaders run on
// their threads) beside libpng and libjpeg-turbo used directly on the same
// bytes, both into a fresh buffer in blue-first order.
//
// BM_Engine_<path> is the engine, BM_Bare_<path> its baseline. Repetitions run
// interleaved in random order; the last lines give the ratios of the medians:
//   ratio texture_<png|jpeg>_<background|sprite> wall <x> cpu <y>
#include "bench/baseline_ratio.h"
#include "engine/internals/engine/image_data.h"
#include "engine/internals/engine/image_loader.h"
#include "engine/internals/engine/tests/image_encoders.h"
#include "engine/internals/logger/global_config.h"

#include <benchmark/benchmark.h>
#include <png.h>

#include <algorithm>
#include <cstdio>
#include <jpeglib.h>
#include <memory>
#include <random>
#include <vector>

namespace
{
using File = std::vector<std::uint8_t>;
using Pixels = std::unique_ptr<std::uint8_t[]>;

// A painted-looking picture: smooth gradients with a little noise.
std::vector<std::uint8_t> picture(std::uint32_t width, std::uint32_t height, int channels)
{
    // The seed depends on the size alone (1024 x 768 gives 32512), so repeated encodings in one
    // build yield the same picture.
    std::mt19937 random(width * 31 + height);
    std::uniform_int_distribution<int> noise(-6, 6);
    std::vector<std::uint8_t> pixels;
    pixels.reserve(std::size_t(width) * height * channels);
    for (std::uint32_t y = 0; y < height; ++y)
    {
        for (std::uint32_t x = 0; x < width; ++x)
        {
            // Integer ramps that stay below 255: at width 256, x = 128 gives 128 * 255 / 256 =
            // 127, and the last column gives 254. The third runs along the diagonal up to about
            // 126; the fourth falls from 255 to 1 and is used only when four channels are asked
            // for.
            const int base[4] = {int(x * 255 / width), int(y * 255 / height), int((x + y) * 127 / (width + height)),
                                 int(255 - x * 255 / width)};
            // Each channel draws its own noise. The clamp is needed because a sum such as 0 - 6
            // would otherwise wrap to 250 when cut to a byte.
            for (int c = 0; c < channels; ++c)
                pixels.push_back(std::uint8_t(std::clamp(base[c] + noise(random), 0, 255)));
        }
    }
    return pixels;
}

File pngFile(std::uint32_t width, std::uint32_t height, bool alpha)
{
    TestImages::PngPicture p;
    p.width = width;
    p.height = height;
    // The colour type and the channel count handed to picture() must agree, four bytes a pixel
    // with alpha and three without, or the rows would have the wrong length.
    p.colourType = alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB;
    p.rows = picture(width, height, alpha ? 4 : 3);
    return TestImages::encodePng(p);
}

File jpegFile(std::uint32_t width, std::uint32_t height)
{
    return TestImages::encodeJpeg(width, height, 3, picture(width, height, 3), 90);
}

const File& pngBackground()
{
    // Encoded on the first call and kept until the process ends. The benchmarks call this while
    // passing arguments, before the timing loop starts, so encoding is never measured and both
    // sides read the same bytes.
    static const File file = pngFile(1024, 768, false);
    return file;
}

const File& pngSprite()
{
    // The alpha channel makes directPng choose four bytes a pixel here, against three for the
    // background.
    static const File file = pngFile(256, 256, true);
    return file;
}

const File& jpegBackground()
{
    static const File file = jpegFile(1024, 768);
    return file;
}

const File& jpegSprite()
{
    static const File file = jpegFile(256, 256);
    return file;
}

// Together with engineJpeg this evens out the loader's differing argument orders, so that both fit
// the one function pointer engineDecodes takes.
bool enginePng(const File& file, ImageData& image)
{
    return ImageLoader::loadPNG(file.data(), file.size(), image);
}

bool engineJpeg(const File& file, ImageData& image)
{
    return ImageLoader::loadJPEG(image, file.data(), file.size());
}

void engineDecodes(benchmark::State& state, const File& file, bool (*decode)(const File&, ImageData&))
{
    for (auto _ : state)
    {
        // A new image every pass keeps the allocation and release of the pixels inside the
        // measured time, as the local Pixels does in directDecodes.
        ImageData image;
        if (!decode(file, image))
        {
            // SkipWithError only marks the run as failed; the break is what leaves the loop.
            state.SkipWithError("the engine could not decode the picture");
            break;
        }
        benchmark::DoNotOptimize(image.data.get());
    }
    // Counts the compressed bytes, not the pixels, so the rate is comparable only between runs on
    // the same file.
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(file.size()));
}

bool directPng(const File& file, Pixels& pixels)
{
    // libpng's simplified API wants the structure zeroed and its version set before the first
    // call.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    // When this fails libpng has already released what it allocated, so there is nothing to free
    // before returning.
    if (!png_image_begin_read_from_memory(&image, file.data(), file.size()))
        return false;
    // The header has filled in the file's own format; only its alpha flag is kept. This must come
    // before PNG_IMAGE_SIZE, which depends on the format: 1024 x 768 x 3 = 2359296 bytes for the
    // background, 256 x 256 x 4 = 262144 for the sprite.
    image.format = (image.format & PNG_FORMAT_FLAG_ALPHA) ? PNG_FORMAT_BGRA : PNG_FORMAT_BGR;
    pixels.reset(new std::uint8_t[PNG_IMAGE_SIZE(image)]);
    // A row stride of 0 means tightly packed rows. This call also releases libpng's reading state.
    return png_image_finish_read(&image, nullptr, pixels.get(), 0, nullptr) != 0;
}

// The library's own error handling ends the process, which suits pictures
// made a moment ago by its encoder.
bool directJpeg(const File& file, Pixels& pixels)
{
    jpeg_decompress_struct info;
    jpeg_error_mgr error;
    // The error manager must be in place before jpeg_create_decompress, which may already report
    // through it.
    info.err = jpeg_std_error(&error);
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, file.data(), file.size());
    jpeg_read_header(&info, TRUE);
    // Has to stand between these two calls: reading the header sets a default colour space, and
    // starting the decompression fixes the choice.
    info.out_color_space = JCS_EXT_BGR;
    jpeg_start_decompress(&info);
    // The output sizes are valid only once decompression has started. A 1024 pixel row takes 3072
    // bytes.
    const std::size_t rowSize = std::size_t(info.output_width) * info.output_components;
    pixels.reset(new std::uint8_t[rowSize * info.output_height]);
    while (info.output_scanline < info.output_height)
    {
        // The library advances output_scanline as it delivers rows, so the target is worked out
        // afresh for each one.
        JSAMPROW row = pixels.get() + rowSize * info.output_scanline;
        jpeg_read_scanlines(&info, &row, 1);
    }
    // May only be called after all rows are read, which the loop guarantees.
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

void directDecodes(benchmark::State& state, const File& file, bool (*decode)(const File&, Pixels&))
{
    for (auto _ : state)
    {
        Pixels pixels;
        if (!decode(file, pixels))
        {
            state.SkipWithError("the library could not decode the picture");
            break;
        }
        benchmark::DoNotOptimize(pixels.get());
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(file.size()));
}

void BM_Engine_PngBackground1024x768(benchmark::State& state)
{
    engineDecodes(state, pngBackground(), enginePng);
}

void BM_Bare_PngBackground1024x768(benchmark::State& state)
{
    directDecodes(state, pngBackground(), directPng);
}

void BM_Engine_PngSprite256x256(benchmark::State& state)
{
    engineDecodes(state, pngSprite(), enginePng);
}

void BM_Bare_PngSprite256x256(benchmark::State& state)
{
    directDecodes(state, pngSprite(), directPng);
}

void BM_Engine_JpegBackground1024x768(benchmark::State& state)
{
    engineDecodes(state, jpegBackground(), engineJpeg);
}

void BM_Bare_JpegBackground1024x768(benchmark::State& state)
{
    directDecodes(state, jpegBackground(), directJpeg);
}

void BM_Engine_JpegSprite256x256(benchmark::State& state)
{
    engineDecodes(state, jpegSprite(), engineJpeg);
}

void BM_Bare_JpegSprite256x256(benchmark::State& state)
{
    directDecodes(state, jpegSprite(), directJpeg);
}

} // namespace

BENCHMARK(BM_Engine_PngBackground1024x768)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Bare_PngBackground1024x768)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Engine_PngSprite256x256)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Bare_PngSprite256x256)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Engine_JpegBackground1024x768)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Bare_JpegBackground1024x768)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Engine_JpegSprite256x256)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Bare_JpegSprite256x256)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    // Has to run before the benchmarks, which call the loader.
    GlobalConfig::initialize(false, false); // the loader logs only what goes wrong
    return BaselineRatio::runInterleaved(
        argc, argv,
        {{"texture_png_background", "BM_Engine_PngBackground1024x768", "BM_Bare_PngBackground1024x768"},
         {"texture_png_sprite", "BM_Engine_PngSprite256x256", "BM_Bare_PngSprite256x256"},
         {"texture_jpeg_background", "BM_Engine_JpegBackground1024x768", "BM_Bare_JpegBackground1024x768"},
         {"texture_jpeg_sprite", "BM_Engine_JpegSprite256x256", "BM_Bare_JpegSprite256x256"}},
        9);
}
