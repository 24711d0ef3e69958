// Writes the image decoders' seed corpus with the test encoders:
//   g++ -std=c++20 -I../.. -I.. make_image_seeds.cpp ../tests/image_encoders.cpp -lpng -ljpeg && ./a.out image_corpus
#include "engine/internals/engine/tests/image_encoders.h"

#include <png.h>

#include <fstream>
#include <string>
#include <vector>

namespace
{

void save(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

} // namespace

int main(int argc, char** argv)
{
    // Without an argument the seeds land in the current folder.
    const std::string folder = argc > 1 ? argv[1] : ".";
    std::vector<std::uint8_t> rgb;
    // Red rises by 16 per pixel while blue falls by 16, so pixel 0 is (0, 128, 255), pixel 15 is
    // (240, 128, 15) and no two pixels are equal.
    for (int i = 0; i < 4 * 4; ++i)
        rgb.insert(rgb.end(), {std::uint8_t(i * 16), 128, std::uint8_t(255 - i * 16)});

    TestImages::PngPicture paletted;
    paletted.width = 4;
    paletted.height = 1;
    paletted.colourType = PNG_COLOR_TYPE_PALETTE;
    paletted.palette = {255, 0, 0, 0, 255, 0};
    // Alpha is given per palette entry: red gets 0 and green 255, so the row 0, 1, 1, 0 is
    // transparent red, two opaque greens, transparent red.
    paletted.transparency = {0, 255};
    paletted.rows = {0, 1, 1, 0};
    save(folder + "/paletted.png", TestImages::encodePng(paletted));

    TestImages::TgaPicture tga;
    tga.width = 4;
    tga.height = 4;
    tga.depth = 24;
    tga.rowsFromTop = false;
    tga.runLength = true;
    tga.topDownPixels = rgb;
    save(folder + "/rle.tga", TestImages::encodeTga(tga));

    save(folder + "/colour.jpg", TestImages::encodeJpeg(4, 4, 3, rgb, 90));
    // The sample count has to match width by height by channels: 8 * 8 * 1 = 64 here, 4 * 4 * 3 =
    // 48 for the colour picture.
    save(folder + "/progressive.jpg", TestImages::encodeJpeg(8, 8, 1, std::vector<std::uint8_t>(64, 77), 90, true));
    return 0;
}
