// Writes the video player's seed corpus with the test encoder:
//   g++ -std=c++20 -I../../../.. make_video_seeds.cpp ../tests/theora_test_video.cpp -ltheoraenc -ltheoradec -logg
//   ./a.out video_corpus
#include "engine/internals/video/tests/theora_test_video.h"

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

void save(const std::string& path, const TheoraTestVideo::Clip& clip)
{
    save(path, TheoraTestVideo::encode(clip));
}

} // namespace

int main(int argc, char** argv)
{
    const std::string folder = argc > 1 ? argv[1] : ".";
    TheoraTestVideo::Clip marked;
    marked.width = 16;
    marked.height = 16;
    marked.frames = 3;
    marked.colour = [](int frame, std::uint32_t, std::uint32_t) { return TheoraTestVideo::frameMarker(frame); };
    save(folder + "/marked.ogv", marked);

    TheoraTestVideo::Clip cropped;
    cropped.width = 20;
    cropped.height = 10;
    cropped.offsetX = 6;
    cropped.offsetY = 4;
    cropped.frames = 2;
    cropped.colour = [](int frame, std::uint32_t x, std::uint32_t y) {
        return TheoraTestVideo::Yuv{std::uint8_t(x * 12), std::uint8_t(y * 20), std::uint8_t(frame * 90)};
    };
    save(folder + "/cropped.ogv", cropped);

    TheoraTestVideo::Clip muxed = marked;
    muxed.otherStream = true;
    muxed.frames = 2;
    save(folder + "/muxed.ogv", muxed);

    // Identification headers the decoder refuses: a frame rate of 0, a
    // picture past its frame's edge.
    const std::vector<std::uint8_t> good = TheoraTestVideo::encode(marked);
    save(folder + "/frame_rate_0.ogv", TheoraTestVideo::withInfoHeaderBytes(good, 22, {0, 0, 0, 0}));
    save(folder + "/picture_past_edge.ogv", TheoraTestVideo::withInfoHeaderBytes(good, 20, {8}));
    return 0;
}
