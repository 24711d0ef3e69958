// Decoding through the engine's image loader (what the texture loaders run on
// their threads) beside libpng and libjpeg-turbo used directly on the same
// bytes. The counter "ratio" is the engine's time over the direct time.
#include "engine/image_data.h"
#include "engine/image_loader.h"
#include "engine/tests/image_encoders.h"
#include "logger/global_config.h"

#include <benchmark/benchmark.h>
#include <png.h>

#include <chrono>
#include <cstdio>
#include <jpeglib.h>
#include <random>
#include <stdexcept>
#include <vector>

namespace
{

using Clock = std::chrono::steady_clock;

// A painted-looking picture: smooth gradients with a little noise.
std::vector<std::uint8_t> picture(std::uint32_t width, std::uint32_t height, int channels)
{
    std::mt19937 random(width * 31 + height);
    std::uniform_int_distribution<int> noise(-6, 6);
    std::vector<std::uint8_t> pixels;
    pixels.reserve(std::size_t(width) * height * channels);
    for (std::uint32_t y = 0; y < height; ++y)
    {
        for (std::uint32_t x = 0; x < width; ++x)
        {
            const int base[4] = {int(x * 255 / width), int(y * 255 / height), int((x + y) * 127 / (width + height)),
                                 int(255 - x * 255 / width)};
            for (int c = 0; c < channels; ++c)
                pixels.push_back(std::uint8_t(std::clamp(base[c] + noise(random), 0, 255)));
        }
    }
    return pixels;
}

std::vector<std::uint8_t> pngFile(std::uint32_t width, std::uint32_t height, bool alpha)
{
    TestImages::PngPicture p;
    p.width = width;
    p.height = height;
    p.colourType = alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB;
    p.rows = picture(width, height, alpha ? 4 : 3);
    return TestImages::encodePng(p);
}

std::vector<std::uint8_t> jpegFile(std::uint32_t width, std::uint32_t height)
{
    return TestImages::encodeJpeg(width, height, 3, picture(width, height, 3), 90);
}

void directPng(const std::vector<std::uint8_t>& file, std::vector<std::uint8_t>& out)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, file.data(), file.size()))
        throw std::runtime_error("png");
    image.format = (image.format & PNG_FORMAT_FLAG_ALPHA) ? PNG_FORMAT_BGRA : PNG_FORMAT_BGR;
    out.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, out.data(), 0, nullptr))
        throw std::runtime_error("png");
}

void directJpeg(const std::vector<std::uint8_t>& file, std::vector<std::uint8_t>& out)
{
    jpeg_decompress_struct info;
    jpeg_error_mgr error;
    info.err = jpeg_std_error(&error);
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, file.data(), file.size());
    jpeg_read_header(&info, TRUE);
    info.out_color_space = JCS_EXT_BGR;
    jpeg_start_decompress(&info);
    const std::size_t rowSize = std::size_t(info.output_width) * info.output_components;
    out.resize(rowSize * info.output_height);
    while (info.output_scanline < info.output_height)
    {
        JSAMPROW row = out.data() + rowSize * info.output_scanline;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
}

template <class Engine, class Direct>
void compare(benchmark::State& state, const std::vector<std::uint8_t>& file, Engine engine, Direct direct)
{
    try
    {
        GlobalConfig::instance();
    }
    catch (int)
    {
        GlobalConfig::initialize(false, false);
    }

    double engineSeconds = 0.0;
    double directSeconds = 0.0;
    std::vector<std::uint8_t> directOut;
    for (auto _ : state)
    {
        const auto start = Clock::now();
        ImageData image;
        if (!engine(file, image))
            state.SkipWithError("the engine could not decode the picture");
        benchmark::DoNotOptimize(image.data.get());
        const auto middle = Clock::now();
        direct(file, directOut);
        benchmark::DoNotOptimize(directOut.data());
        const auto end = Clock::now();
        engineSeconds += std::chrono::duration<double>(middle - start).count();
        directSeconds += std::chrono::duration<double>(end - middle).count();
    }
    const double iterations = double(state.iterations());
    state.counters["engine_ms"] = engineSeconds / iterations * 1000.0;
    state.counters["direct_ms"] = directSeconds / iterations * 1000.0;
    state.counters["ratio"] = directSeconds > 0.0 ? engineSeconds / directSeconds : 0.0;
    state.SetBytesProcessed(std::int64_t(iterations * double(file.size())));
}

bool enginePng(const std::vector<std::uint8_t>& file, ImageData& image)
{
    return ImageLoader::loadPNG(file.data(), file.size(), image);
}

bool engineJpeg(const std::vector<std::uint8_t>& file, ImageData& image)
{
    return ImageLoader::loadJPEG(image, file.data(), file.size());
}

void PngBackground1024x768(benchmark::State& state)
{
    static const std::vector<std::uint8_t> file = pngFile(1024, 768, false);
    compare(state, file, enginePng, directPng);
}

void PngSprite256x256(benchmark::State& state)
{
    static const std::vector<std::uint8_t> file = pngFile(256, 256, true);
    compare(state, file, enginePng, directPng);
}

void JpegBackground1024x768(benchmark::State& state)
{
    static const std::vector<std::uint8_t> file = jpegFile(1024, 768);
    compare(state, file, engineJpeg, directJpeg);
}

void JpegSprite256x256(benchmark::State& state)
{
    static const std::vector<std::uint8_t> file = jpegFile(256, 256);
    compare(state, file, engineJpeg, directJpeg);
}

} // namespace

BENCHMARK(PngBackground1024x768)->Unit(benchmark::kMillisecond);
BENCHMARK(PngSprite256x256)->Unit(benchmark::kMillisecond);
BENCHMARK(JpegBackground1024x768)->Unit(benchmark::kMillisecond);
BENCHMARK(JpegSprite256x256)->Unit(benchmark::kMillisecond);
