// Sound decoding and streaming through the engine beside vorbisfile and
// OpenAL used directly on the same clips, on OpenAL's null device.
//
//   ratio sound_decode_whole   a 2 s stereo clip decoded whole into a buffer
//   ratio sound_stream_refill  a stream opened and its three buffers filled and queued
//   ratio sound_three_streams  the CPU of the whole process while three looped
//                              streams play for 3.5 s (the workers' refills and waits)
#include "bench/baseline_ratio.h"

#include "engine/internals/sound/tests/ogg_test_clips.h"

#include "engine/internals/sound/sound_stream.h"
#include "engine/internals/sound/sound_thread.h"
#include "engine/internals/sound_al/sound_al.h"
#include "engine/internals/sound_al/sound_system_al.h"

#include "engine/internals/logger/global_config.h"
#include "engine/externals/rs/resource_system.h"

#include <AL/al.h>
#include <benchmark/benchmark.h>
#include <physfs.h>
#include <vorbis/vorbisfile.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>
#include <vector>

namespace
{
// Compares three sound tasks, each done by the engine and by direct library calls, inside one
// World that is set up on first use and serves the whole process. Whole clips are decoded from
// memory through memoryCallbacks(), while BareStream reads mounted files through fileCallbacks()
// and decode() into a ring of three OpenAL buffers. The bare benchmarks call world() as well,
// since their OpenAL calls need the context that the engine's sound system sets up. After the
// runs, main shuts that system down and removes the temporary folder.
constexpr std::size_t refillBytes = 524288;
// Longer than one refill lasts: 524288 bytes of 16-bit stereo at 44100 Hz play for about 2.97 s.
// The bare worker fills its buffers at about 0, 0.5 and 1 s, and near 3 s it finds the first one
// played and fills it again.
constexpr auto playTime = std::chrono::milliseconds(3500);

const std::string& clip()
{
    static const std::string bytes = OggTestClips::toneFile(440, 2.0);
    return bytes;
}

// The stream clips live in a folder mounted as the game data.
struct World
{
    World()
    {
        // Must come before the sound system starts, as OpenAL Soft reads the variable when it
        // initializes. The final 0 keeps a value that the environment already has.
        setenv("ALSOFT_DRIVERS", "null", 0);
        GlobalConfig::initialize(false, false);
        PHYSFS_init(nullptr);
        // A writable array, because mkdtemp puts the folder's real name over the X characters.
        char pattern[] = "/tmp/orb_sound_bench_XXXXXX";
        folder = mkdtemp(pattern);
        std::filesystem::create_directories(folder / "music");
        const std::string longClip = OggTestClips::toneFile(440, 12.0);
        // Each temporary stream closes at the end of its statement, so the clips are complete on
        // disk before the folder is mounted.
        for (const char* name : {"a", "b", "c"})
            std::ofstream(folder / "music" / (std::string(name) + ".ogg"), std::ios::binary) << longClip;
        PHYSFS_mount(folder.c_str(), nullptr, 1);
        Rs::ResourceSystem::initialize(1);
        SoundSystemAL::initialize();
    }
    std::filesystem::path folder;
};

World& world()
{
    static World w;
    return w;
}

// A cursor over bytes it does not own. The callbacks keep position between 0 and size, so size -
// position cannot wrap around.
struct MemoryReader
{
    const std::uint8_t* data;
    std::size_t size;
    std::size_t position = 0;
};

ov_callbacks memoryCallbacks()
{
    ov_callbacks c{};
    // Returns the bytes copied, which equals the items read because vorbisfile asks with an item
    // size of 1. At the end of the clip it returns 0, which means end of data.
    c.read_func = [](void* out, std::size_t item, std::size_t count, void* source) -> std::size_t {
        auto* r = static_cast<MemoryReader*>(source);
        const std::size_t n = std::min(item * count, r->size - r->position);
        std::memcpy(out, r->data + r->position, n);
        r->position += n;
        return n;
    };
    c.seek_func = [](void* source, ogg_int64_t offset, int origin) -> int {
        auto* r = static_cast<MemoryReader*>(source);
        const ogg_int64_t base = origin == SEEK_SET   ? 0
                                 : origin == SEEK_CUR ? ogg_int64_t(r->position)
                                                      : ogg_int64_t(r->size);
        const ogg_int64_t target = base + offset;
        // The end itself is a valid target, since vorbisfile seeks there to learn the length. With
        // 1000 bytes, offset -100 from the end gives 900, while offset 1 from the end is refused.
        if (target < 0 || target > ogg_int64_t(r->size))
            return -1;
        r->position = std::size_t(target);
        return 0;
    };
    c.close_func = [](void*) { return 0; };
    c.tell_func = [](void* source) { return long(static_cast<MemoryReader*>(source)->position); };
    return c;
}

ov_callbacks fileCallbacks()
{
    ov_callbacks c{};
    c.read_func = [](void* out, std::size_t item, std::size_t count, void* f) -> std::size_t {
        // PhysicsFS reports failure with a negative count, which as an unsigned size would look
        // like a huge read, so it becomes 0.
        const PHYSFS_sint64 n = PHYSFS_readBytes(static_cast<PHYSFS_File*>(f), out, item * count);
        return n <= 0 ? 0 : std::size_t(n);
    };
    c.seek_func = [](void* f, ogg_int64_t offset, int origin) -> int {
        auto* file = static_cast<PHYSFS_File*>(f);
        const ogg_int64_t base = origin == SEEK_SET   ? 0
                                 : origin == SEEK_CUR ? PHYSFS_tell(file)
                                                      : PHYSFS_fileLength(file);
        const ogg_int64_t target = base + offset;
        // PHYSFS_seek returns nonzero on success, but the callback must return 0. The sign is
        // tested first because a negative target would turn into a huge unsigned offset.
        return target >= 0 && PHYSFS_seek(file, PHYSFS_uint64(target)) ? 0 : -1;
    };
    // ov_clear calls this, yet the file has to stay open: decode() reopens the decoder on the same
    // handle, and BareStream closes it.
    c.close_func = [](void*) { return 0; };
    c.tell_func = [](void* f) { return long(PHYSFS_tell(static_cast<PHYSFS_File*>(f))); };
    return c;
}

// Decodes up to the refill size, restarting at the end of a looped file.
std::size_t decode(OggVorbis_File& vorbis, std::vector<char>& buffer, PHYSFS_File* loopFile)
{
    std::size_t filled = 0;
    int section = 0;
    while (filled < buffer.size())
    {
        // One call yields only part of the request, so the loop goes on until the buffer is full.
        // The arguments 0, 2, 1 ask for little-endian, 16-bit, signed samples.
        const long got = ov_read(&vorbis, buffer.data() + filled, int(buffer.size() - filled), 0, 2, 1, &section);
        if (got > 0)
        {
            filled += std::size_t(got);
            continue;
        }
        if (!loopFile)
            break;
        // The file goes back to its start before the reopening, which reads the Ogg headers from
        // the current position. As filled is kept, the clip's beginning follows its last samples
        // within the same buffer.
        PHYSFS_seek(loopFile, 0);
        ov_clear(&vorbis);
        ov_open_callbacks(loopFile, &vorbis, nullptr, 0, fileCallbacks());
    }
    return filled;
}

void BM_Engine_DecodeWhole(benchmark::State& state)
{
    world();
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(clip().data());
    for (auto _ : state)
    {
        std::unique_ptr<SoundAL> sound = SoundSystemAL::instance().loadFromOgg("bench", bytes, clip().size());
        benchmark::DoNotOptimize(sound.get());
    }
}

void BM_Bare_DecodeWhole(benchmark::State& state)
{
    world();
    for (auto _ : state)
    {
        MemoryReader reader{reinterpret_cast<const std::uint8_t*>(clip().data()), clip().size()};
        OggVorbis_File vorbis;
        ov_open_callbacks(&reader, &vorbis, nullptr, 0, memoryCallbacks());
        const vorbis_info* info = ov_info(&vorbis, -1);
        // ov_pcm_total counts samples per channel, hence the factors for channels and for two
        // bytes a sample. Two seconds of stereo at 44100 Hz take 88200 * 2 * 2 = 352800 bytes.
        std::vector<char> pcm(std::size_t(ov_pcm_total(&vorbis, -1)) * std::size_t(info->channels) * 2);
        std::size_t filled = 0;
        int section = 0;
        long got;
        while ((got = ov_read(&vorbis, pcm.data() + filled, int(std::min<std::size_t>(4096, pcm.size() - filled)), 0, 2,
                              1, &section)) > 0)
            filled += std::size_t(got);
        ALuint buffer;
        alGenBuffers(1, &buffer);
        // OpenAL copies the samples during this call, so pcm may go afterwards. The rate has to be
        // read before ov_clear, which frees what info points to.
        alBufferData(buffer, AL_FORMAT_STEREO16, pcm.data(), ALsizei(pcm.size()), ALsizei(info->rate));
        ov_clear(&vorbis);
        alDeleteBuffers(1, &buffer);
    }
}

void BM_Engine_StreamRefill(benchmark::State& state)
{
    world();
    for (auto _ : state)
    {
        std::unique_ptr<SoundStream> stream = SoundSystem::instance().createStream("music/a", true);
        for (int i = 0; i < 3; ++i)
            stream->update(0.0f);
    }
}

// Opens, fills and queues three buffers on one source, as a plain streaming loop does.
struct BareStream
{
    // The source is borrowed: the benchmark creates and deletes it, so one source can serve many
    // streams in turn.
    BareStream(const char* path, ALuint source) : source(source), buffer(refillBytes)
    {
        file = PHYSFS_openRead(path);
        ov_open_callbacks(file, &vorbis, nullptr, 0, fileCallbacks());
        alGenBuffers(3, buffers.data());
    }
    ~BareStream()
    {
        // Stopping the source and detaching its queue come first, because OpenAL will not delete a
        // buffer that a source still uses.
        alSourceStop(source);
        alSourcei(source, AL_BUFFER, 0);
        alDeleteBuffers(3, buffers.data());
        ov_clear(&vorbis);
        PHYSFS_close(file);
    }
    // Fills the next buffer when the source is done with one (or has fewer than three).
    void refill()
    {
        ALint queued = 0, processed = 0;
        alGetSourcei(source, AL_BUFFERS_QUEUED, &queued);
        alGetSourcei(source, AL_BUFFERS_PROCESSED, &processed);
        if (queued >= 3 && processed == 0)
            return;
        // The unqueued buffer is the oldest one. Buffers enter the queue in the order 0, 1, 2, 0,
        // so with three queued that is buffers[next], the one filled below.
        if (processed > 0)
        {
            ALuint done;
            alSourceUnqueueBuffers(source, 1, &done);
        }
        const std::size_t filled = decode(vorbis, buffer, file);
        alBufferData(buffers[next], AL_FORMAT_STEREO16, buffer.data(), ALsizei(filled), 44100);
        alSourceQueueBuffers(source, 1, &buffers[next]);
        next = (next + 1) % 3;
        // Starts the source after its first buffer, and again if it ran out of data and stopped.
        ALint playing = 0;
        alGetSourcei(source, AL_SOURCE_STATE, &playing);
        if (playing != AL_PLAYING)
            alSourcePlay(source);
    }

    ALuint source;
    PHYSFS_File* file;
    OggVorbis_File vorbis{};
    std::array<ALuint, 3> buffers{};
    std::vector<char> buffer;
    int next = 0;
};

void BM_Bare_StreamRefill(benchmark::State& state)
{
    world();
    ALuint source;
    alGenSources(1, &source);
    for (auto _ : state)
    {
        BareStream stream("music/a.ogg", source);
        for (int i = 0; i < 3; ++i)
            stream.refill();
    }
    alDeleteSources(1, &source);
}

void BM_Engine_ThreeStreams(benchmark::State& state)
{
    world();
    for (auto _ : state)
    {
        SoundThread thread;
        for (const char* name : {"music/a", "music/b", "music/c"})
            thread.playSound(name, true, 0.0f);
        std::this_thread::sleep_for(playTime);
    }
}

// One worker feeding three sources, waking as often as the engine's does.
void BM_Bare_ThreeStreams(benchmark::State& state)
{
    world();
    std::array<ALuint, 3> sources;
    alGenSources(3, sources.data());
    for (auto _ : state)
    {
        std::atomic<bool> stop{false};
        std::thread worker([&] {
            BareStream a("music/a.ogg", sources[0]), b("music/b.ogg", sources[1]), c("music/c.ogg", sources[2]);
            while (!stop)
            {
                for (BareStream* s : {&a, &b, &c})
                    s->refill();
                std::this_thread::sleep_for(std::chrono::milliseconds(500));
            }
        });
        std::this_thread::sleep_for(playTime);
        stop = true;
        // The worker looks at stop only after its sleep, so joining can take about half a second.
        // The sources may be deleted only after this, as the streams' destructors still use them.
        worker.join();
    }
    alDeleteSources(3, sources.data());
}
} // namespace

BENCHMARK(BM_Engine_DecodeWhole)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Bare_DecodeWhole)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Engine_StreamRefill)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Bare_StreamRefill)->Unit(benchmark::kMillisecond);
// The calling thread mostly sleeps, so the CPU time of the whole process is measured to include
// the workers. One iteration is enough, as it already takes over 3.5 s.
BENCHMARK(BM_Engine_ThreeStreams)->Unit(benchmark::kMillisecond)->Iterations(1)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BM_Bare_ThreeStreams)->Unit(benchmark::kMillisecond)->Iterations(1)->MeasureProcessCPUTime()->UseRealTime();

int main(int argc, char** argv)
{
    const int status =
        BaselineRatio::runInterleaved(argc, argv,
                                      {{"sound_decode_whole", "BM_Engine_DecodeWhole", "BM_Bare_DecodeWhole"},
                                       {"sound_stream_refill", "BM_Engine_StreamRefill", "BM_Bare_StreamRefill"},
                                       {"sound_three_streams", "BM_Engine_ThreeStreams", "BM_Bare_ThreeStreams"}},
                                      5);
    // If no benchmark ran, the system does not exist, and calling world() here would build
    // everything just to delete it.
    if (SoundSystem::exists())
    {
        SoundSystemAL::shutdown();
        std::filesystem::remove_all(world().folder);
    }
    return status;
}
