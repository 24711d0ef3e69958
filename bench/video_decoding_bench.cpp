// One video frame a step at 640 x 480 and 1024 x 768: the video manager
// decoding, converting and uploading it into its dynamic texture, beside bare
// libtheora demultiplexing and decoding the same frames from memory. Both
// carry "budget_share", the part of a 25 fps frame's 40 ms one step takes.
// Prints "ratio video_<width> wall X cpu Y" (see baseline_ratio.h).
#include "bench/baseline_ratio.h"

#include "engine/internals/engine/material_man.h"
#include "engine/internals/engine/texture_frame_plain.h"
#include "engine/internals/engine_dx/render_system_dx.h"
#include "engine/internals/logger/global_config.h"
#include "engine/externals/rs/resource_system.h"
#include "engine/internals/video/tests/theora_test_video.h"
#include "engine/internals/video/video_man.h"

#include <benchmark/benchmark.h>
#include <ogg/ogg.h>
#include <physfs.h>
#include <theora/theoradec.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Length of the clip in frames. The benchmarks run four times as many steps, 100, so the clip
// plays through repeatedly and restarting is part of the measurement.
constexpr int kFrames = 25;
// 0.04 seconds, both the time handed to the video manager per step and the budget a step is
// measured against.
constexpr float kFrameTime = 1.0f / 25.0f;
using Clock = std::chrono::steady_clock;

// A second of picture that moves: a sliding gradient with grain.
const std::vector<std::uint8_t>& video(std::uint32_t width)
{
    // Encoded clips by width. Adding to a std::map leaves references to its other entries valid,
    // so a reference returned earlier survives the making of another size.
    static std::map<std::uint32_t, std::vector<std::uint8_t>> videos;
    std::vector<std::uint8_t>& bytes = videos[width];
    // A new entry is empty, so each width is encoded just once.
    if (bytes.empty())
    {
        TheoraTestVideo::Clip clip;
        clip.width = width;
        // Keeps the picture at 4:3: 640 gives 480 and 1024 gives 768.
        clip.height = width * 3 / 4;
        clip.frames = kFrames;
        clip.colour = [](int frame, std::uint32_t x, std::uint32_t y) {
            // Grain from 0 to 12 that depends only on place and frame, so the clip is the same
            // each time. The brightness below reaches at most 219 + 16 + 12 = 247 and fits a byte.
            const std::uint32_t grain = (x * 7919u + y * 104729u + std::uint32_t(frame) * 31u) % 13u;
            return TheoraTestVideo::Yuv{std::uint8_t((x + y + std::uint32_t(frame) * 8u) % 220u + 16u + grain),
                                        std::uint8_t((x / 4 + std::uint32_t(frame) * 3u) % 200u + 28u),
                                        std::uint8_t((y / 4) % 200u + 28u)};
        };
        bytes = TheoraTestVideo::encode(clip);
    }
    return bytes;
}

// The engine's render system (offscreen), the resource system and a folder
// of videos, made once for the run.
class EngineWorld
{
public:
    static EngineWorld& instance()
    {
        static EngineWorld world;
        return world;
    }

    // Takes things down in the reverse order of their making. The folder goes last, after PhysFS
    // has let go of it.
    ~EngineWorld()
    {
        RenderSystem::instance()->closeAllWindows();
        RenderSystemDX::shutdown();
        Rs::ResourceSystem::shutdown();
        PHYSFS_deinit();
        std::filesystem::remove_all(folder_);
    }

    std::string file(std::uint32_t width)
    {
        std::string name = "video_" + std::to_string(width) + ".ogv";
        const std::vector<std::uint8_t>& bytes = video(width);
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before the engine opens it. Later calls for the same width write the same
        // bytes again.
        std::ofstream(folder_ + "/" + name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        // Only the bare name is returned, because the folder is mounted as the root of the PhysFS
        // search path.
        return name;
    }

private:
    EngineWorld()
    {
        // mkdtemp replaces the X characters in place, so this must be a writable array and not a
        // pointer to a literal.
        char folder[] = "/tmp/video_bench_XXXXXX";
        folder_ = mkdtemp(folder);
        GlobalConfig::initialize(false, false);
        PHYSFS_init(nullptr);
        PHYSFS_mount(folder_.c_str(), nullptr, 1);
        Rs::ResourceSystem::initialize(1);
        RenderSystemDX::initialize(L"video bench");
        MaterialMan::instance()->setAsyncLoading(false);
    }

    std::string folder_;
};

// Measures from its construction to its destruction, so it belongs in a block that holds only the
// timing loop.
class BudgetShare
{
public:
    explicit BudgetShare(benchmark::State& state) : state_(state), start_(Clock::now()) {}
    ~BudgetShare()
    {
        const double seconds = std::chrono::duration<double>(Clock::now() - start_).count();
        // Average time of a step over the frame time: 100 steps in 1 second are 0.01 each, and
        // 0.01 / 0.04 gives 0.25. The state must outlive this object.
        state_.counters["budget_share"] = seconds / double(state_.iterations()) / double(kFrameTime);
    }

private:
    benchmark::State& state_;
    Clock::time_point start_;
};

void engineFrames(benchmark::State& state, std::uint32_t width)
{
    // Comes first, because the folder and the render system used below exist only once the world
    // is made.
    EngineWorld& world = EngineWorld::instance();
    const std::string name = world.file(width);
    boost::intrusive_ptr<TextureFramePlain> frame = RenderSystemDX::instance()->createTextureFramePlain(name);
    // Registering gives the picture's size, which the next line needs to set up the texture.
    const VideoParameters picture = VideoMan::instance()->registerTextureFrame(name, frame.get(), true);
    frame->updateCommon(TU_Dynamic, picture.width, picture.height, TF_A8R8G8B8, nullptr, 0);
    // An update with no time passing, so that first-time work done here stays out of the measured
    // loop.
    VideoMan::instance()->update(0.0f);
    {
        BudgetShare share(state);
        for (auto _ : state)
            VideoMan::instance()->update(kFrameTime);
    }
    // The manager was handed a raw pointer, so it is told to drop the frame before the owning
    // pointer goes out of scope.
    VideoMan::instance()->unregisterTextureFrame(frame.get());
}

// libtheora on its own: pages from memory, packets, one frame decoded and
// handed out per step, starting over at the end.
class BareDecoder
{
public:
    explicit BareDecoder(const std::vector<std::uint8_t>& bytes) : bytes_(bytes) { start(); }
    ~BareDecoder() { stop(); }
    // The ogg and theora states own memory that stop() frees; a copy would free it a second time.
    BareDecoder(const BareDecoder&) = delete;
    BareDecoder& operator=(const BareDecoder&) = delete;

    // Delivers the next picture, rewinding at the end of the data by rebuilding the whole decoder.
    // That restart falls into the step that needs it.
    void nextFrame(th_ycbcr_buffer picture)
    {
        ogg_packet packet;
        while (!nextPacket(packet))
        {
            stop();
            start();
        }
        th_decode_packetin(decoder_, &packet, nullptr);
        // Fills in pointers to the decoder's own planes and copies no pixels. They hold only until
        // the next packet is decoded or the decoder is freed.
        th_decode_ycbcr_out(decoder_, picture);
    }

private:
    // Works from the inside out: a packet the stream already holds, else a page from the sync
    // layer that may complete one, else more bytes from memory. Returns false only when all three
    // have run dry.
    bool nextPacket(ogg_packet& packet)
    {
        for (;;)
        {
            if (ogg_stream_packetout(&stream_, &packet) > 0)
                return true;
            ogg_page page;
            if (ogg_sync_pageout(&sync_, &page) > 0)
            {
                ogg_stream_pagein(&stream_, &page);
                continue;
            }
            if (position_ == bytes_.size())
                return false;
            // At most 512 KiB at a time, with the last piece cut to what is left.
            const std::size_t chunk = std::min<std::size_t>(524288, bytes_.size() - position_);
            std::memcpy(ogg_sync_buffer(&sync_, long(chunk)), bytes_.data() + position_, chunk);
            // libogg sees the copied bytes only after being told how many were written.
            ogg_sync_wrote(&sync_, long(chunk));
            position_ += chunk;
        }
    }

    // Reads from the first byte up to a ready decoder. Expects fresh or stopped states, as it sets
    // them up without freeing anything.
    void start()
    {
        position_ = 0;
        ogg_sync_init(&sync_);
        th_info info;
        th_comment comment;
        th_setup_info* setup = nullptr;
        th_info_init(&info);
        th_comment_init(&comment);
        ogg_page page;
        ogg_packet packet;
        bool streamStarted = false;
        int headers = 0;
        // Theora begins with three header packets, and the decoder can't be made without them. The
        // loop stops right after the third, so picture packets already in the stream wait there
        // for nextPacket.
        while (headers < 3)
        {
            if (streamStarted && ogg_stream_packetout(&stream_, &packet) > 0)
            {
                // Gathers the stream's parameters in info and allocates setup, both needed for
                // th_decode_alloc.
                th_decode_headerin(&info, &comment, &setup, &packet);
                ++headers;
                continue;
            }
            if (ogg_sync_pageout(&sync_, &page) <= 0)
            {
                const std::size_t chunk = std::min<std::size_t>(524288, bytes_.size() - position_);
                std::memcpy(ogg_sync_buffer(&sync_, long(chunk)), bytes_.data() + position_, chunk);
                ogg_sync_wrote(&sync_, long(chunk));
                position_ += chunk;
                continue;
            }
            if (!streamStarted)
            {
                // The stream state needs the serial number, which is known only from the first
                // page; until then no packet may be asked for.
                ogg_stream_init(&stream_, ogg_page_serialno(&page));
                streamStarted = true;
            }
            ogg_stream_pagein(&stream_, &page);
        }
        decoder_ = th_decode_alloc(&info, setup);
        // The decoder keeps what it needs, so the setup data and header structures can go once it
        // is allocated.
        th_setup_free(setup);
        th_comment_clear(&comment);
        th_info_clear(&info);
    }

    void stop()
    {
        th_decode_free(decoder_);
        ogg_stream_clear(&stream_);
        ogg_sync_clear(&sync_);
    }

    // A reference, not a copy: the bytes must outlive the decoder, as those in the static map of
    // video() do.
    const std::vector<std::uint8_t>& bytes_;
    // How many bytes have been handed to libogg so far.
    std::size_t position_ = 0;
    ogg_sync_state sync_{};
    ogg_stream_state stream_{};
    th_dec_ctx* decoder_ = nullptr;
};

void bareFrames(benchmark::State& state, std::uint32_t width)
{
    BareDecoder decoder(video(width));
    th_ycbcr_buffer picture;
    // The first frame is decoded before timing, as the engine's side makes its zero-time update
    // first.
    decoder.nextFrame(picture);
    {
        BudgetShare share(state);
        for (auto _ : state)
        {
            decoder.nextFrame(picture);
            benchmark::DoNotOptimize(picture[0].data);
        }
    }
}
void BM_Engine_Video640(benchmark::State& state)
{
    engineFrames(state, 640);
}
void BM_Bare_Video640(benchmark::State& state)
{
    bareFrames(state, 640);
}
void BM_Engine_Video1024(benchmark::State& state)
{
    engineFrames(state, 1024);
}
void BM_Bare_Video1024(benchmark::State& state)
{
    bareFrames(state, 1024);
}
// A fixed count makes both sides of a pair run the same 100 steps, rather than letting the library
// pick a number for each.
BENCHMARK(BM_Engine_Video640)->Unit(benchmark::kMillisecond)->Iterations(4 * benchmark::IterationCount(kFrames));
BENCHMARK(BM_Bare_Video640)->Unit(benchmark::kMillisecond)->Iterations(4 * benchmark::IterationCount(kFrames));
BENCHMARK(BM_Engine_Video1024)->Unit(benchmark::kMillisecond)->Iterations(4 * benchmark::IterationCount(kFrames));
BENCHMARK(BM_Bare_Video1024)->Unit(benchmark::kMillisecond)->Iterations(4 * benchmark::IterationCount(kFrames));

} // namespace

int main(int argc, char** argv)
{
    // The final 0 leaves a driver already set in the environment alone. It has to come before the
    // first benchmark creates the render system.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    return BaselineRatio::runInterleaved(argc, argv,
                                         {{"video_640", "BM_Engine_Video640", "BM_Bare_Video640"},
                                          {"video_1024", "BM_Engine_Video1024", "BM_Bare_Video1024"}},
                                         15);
}
