// Loading 200 PNG textures through the resource system: decoding runs on the
// loader threads, installing on the main thread within its frame budget
// (BM_Engine_LoadPngs/threads:N). Beside it in the same run: the same decodes
// on N bare std::threads taking the files in turn (BM_Bare_LoadPngs/threads:N),
// and one after another on one thread (BM_Bare_DecodeOneAfterAnother).
//
// Every benchmark runs in repetitions interleaved at random; once all have
// run, the medians give one line per thread count N:
//     ratio load_pngs/threads:N wall <engine over bare threads>
//     speedup load_pngs/threads:N engine <one thread over engine> bare <one thread over bare threads>

#include "bench/bare_png.h"

#include "engine/externals/rs/resource_system.h"
#include "engine/externals/rs/typed/engine_resource_man.h"
#include "engine/externals/rs/typed/extension_resource_loader_factory.h"
#include "engine/externals/rs/typed/one_step_resource_loader.h"

#include "engine/internals/logger/global_config.h"
#include "engine/internals/physfs_ext/physfs_ext.h"

#include <benchmark/benchmark.h>
#include <physfs.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <unistd.h>

namespace
{
constexpr int resourceCount = 200;
constexpr int imageSide = 256;
constexpr auto frameWork = std::chrono::milliseconds(2); // the rest of a frame

using DecodedImage = BarePng::Image;

std::unique_ptr<DecodedImage> loadPngFile(const std::string& path)
{
    std::size_t size = 0;
    const std::unique_ptr<std::uint8_t[]> bytes = PhysFsExt::bufferFromFile(path.c_str(), size);
    if (!bytes)
        return nullptr;
    auto image = std::make_unique<DecodedImage>();
    return BarePng::decodeBgra(bytes.get(), size, *image) ? std::move(image) : nullptr;
}

class BenchTexture : public EngineResource<BenchTexture, DecodedImage>
{
public:
    using EngineResource::EngineResource;
};

class PngLoader : public OneStepResourceLoader<BenchTexture, DecodedImage>
{
public:
    using OneStepResourceLoader::OneStepResourceLoader;

protected:
    std::unique_ptr<DecodedImage> load() override { return loadPngFile(getPath()); }
};

class BenchTextureMan : public EngineResourceMan<BenchTextureMan, BenchTexture, DecodedImage>
{
    friend class EngineResourceMan<BenchTextureMan, BenchTexture, DecodedImage>;

    BenchTextureMan()
    {
        setDefaultResourceCore(std::make_unique<DecodedImage>());
        addLoaderFactory(std::make_unique<ExtensionResourceLoaderFactory<PngLoader>>(".png"));
    }
};

std::string textureName(int index)
{
    char name[32];
    std::snprintf(name, sizeof name, "/bench/texture_%03d", index);
    return name;
}

// The 200 files, written once into a folder mounted at the root.
class BenchFiles
{
public:
    static BenchFiles& instance()
    {
        static BenchFiles files;
        return files;
    }

    ~BenchFiles()
    {
        PHYSFS_deinit();
        std::filesystem::remove_all(folder_);
    }

private:
    BenchFiles()
    {
        GlobalConfig::initialize(false, false);
        folder_ = std::filesystem::temp_directory_path() / ("resource_loading_bench_" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder_ / "bench");
        const std::vector<std::uint8_t> png = BarePng::encodeNoisy(imageSide, 12345);
        for (int i = 0; i < resourceCount; ++i)
            std::ofstream(folder_ / (textureName(i).substr(1) + ".png"), std::ios::binary)
                .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
        PHYSFS_init(nullptr);
        PHYSFS_mount(folder_.c_str(), nullptr, 1);
    }

    std::filesystem::path folder_;
};

// 1, 2 and one fewer than the hardware threads, each once.
std::set<int> threadCounts()
{
    return {1, 2, std::max(static_cast<int>(std::thread::hardware_concurrency()) - 1, 1)};
}

void resourcesPerSecond(benchmark::State& state)
{
    state.counters["resources_per_s"] =
        benchmark::Counter(double(resourceCount) * double(state.iterations()), benchmark::Counter::kIsRate);
}

// Reference: the same files read and decoded one after another.
void BM_Bare_DecodeOneAfterAnother(benchmark::State& state)
{
    BenchFiles::instance();
    for (auto _ : state)
        for (int i = 0; i < resourceCount; ++i)
            benchmark::DoNotOptimize(loadPngFile(textureName(i) + ".png"));
    resourcesPerSecond(state);
}

// Baseline: the same files read and decoded by state.range(0) bare threads,
// each taking the next file in turn, the pictures kept until all are done.
void BM_Bare_LoadPngs(benchmark::State& state)
{
    BenchFiles::instance();
    const int threads = static_cast<int>(state.range(0));
    for (auto _ : state)
    {
        std::vector<std::unique_ptr<DecodedImage>> images(resourceCount);
        std::atomic<int> next{0};
        const auto start = std::chrono::steady_clock::now();
        std::vector<std::thread> pool;
        pool.reserve(threads);
        for (int t = 0; t < threads; ++t)
            pool.emplace_back([&] {
                for (int i = next++; i < resourceCount; i = next++)
                    images[i] = loadPngFile(textureName(i) + ".png");
            });
        for (std::thread& thread : pool)
            thread.join();
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        for (const auto& image : images)
            if (!image || image->width != imageSide)
                state.SkipWithError("a picture did not load");
    }
    resourcesPerSecond(state);
}

// Loads through the resource system with state.range(0) loader threads while
// the main thread runs frames: a pass of main-thread iterations, then the
// rest of its frame's work.
void BM_Engine_LoadPngs(benchmark::State& state)
{
    BenchFiles::instance();
    const int threads = static_cast<int>(state.range(0));
    double mainPassSeconds = 0.0;
    double longestPassSeconds = 0.0;
    std::int64_t frames = 0;
    for (auto _ : state)
    {
        Rs::ResourceSystem::initialize(threads);
        BenchTextureMan::initialize();
        Rs::ResourceSystem& system = Rs::ResourceSystem::instance();

        std::vector<boost::intrusive_ptr<BenchTexture>> textures;
        textures.reserve(resourceCount);
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < resourceCount; ++i)
            textures.push_back(BenchTextureMan::instance()->loadResource(textureName(i)));
        while (!system.areGroupsLoaded(system.getStaticGroupMask()))
        {
            const auto passStart = std::chrono::steady_clock::now();
            system.processMainThreadIterations();
            const double pass = std::chrono::duration<double>(std::chrono::steady_clock::now() - passStart).count();
            mainPassSeconds += pass;
            longestPassSeconds = std::max(longestPassSeconds, pass);
            ++frames;
            std::this_thread::sleep_for(frameWork);
        }
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());

        for (const auto& texture : textures)
            if (texture->getCurrentCore()->width != imageSide)
                state.SkipWithError("a texture did not load");
        textures.clear();
        BenchTextureMan::shutdown();
        Rs::ResourceSystem::shutdown();
    }
    resourcesPerSecond(state);
    // The main thread's own share of each frame while loading.
    state.counters["main_us_per_frame"] = frames ? 1e6 * mainPassSeconds / double(frames) : 0.0;
    state.counters["main_us_longest_frame"] = 1e6 * longestPassSeconds;
    state.counters["frames"] = benchmark::Counter(double(frames), benchmark::Counter::kAvgIterations);
}

void withThreadCounts(benchmark::internal::Benchmark* benchmark)
{
    benchmark->ArgName("threads");
    for (const int threads : threadCounts())
        benchmark->Arg(threads);
}

// Passes every run on to the display the command line chose and keeps the
// median of each benchmark's repetitions; prints the ratios once all have run.
class RatioReporter : public benchmark::BenchmarkReporter
{
public:
    explicit RatioReporter(benchmark::BenchmarkReporter& display) : display_(display) {}

    bool ReportContext(const Context& context) override { return display_.ReportContext(context); }

    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                medians_[key(run.run_name.function_name, run.run_name.args)] = run.GetAdjustedRealTime();
        display_.ReportRuns(runs);
    }

    void Finalize() override
    {
        display_.Finalize();
        const double* serial = median("BM_Bare_DecodeOneAfterAnother", "");
        for (const int threads : threadCounts())
        {
            const std::string args = "threads:" + std::to_string(threads);
            const double* engine = median("BM_Engine_LoadPngs", args);
            const double* bare = median("BM_Bare_LoadPngs", args);
            if (engine && bare)
                std::printf("ratio load_pngs/%s wall %.3f\n", args.c_str(), *engine / *bare);
            if (serial && engine && bare)
                std::printf("speedup load_pngs/%s engine %.3f bare %.3f\n", args.c_str(), *serial / *engine,
                            *serial / *bare);
        }
        std::fflush(stdout);
    }

private:
    static std::string key(const std::string& function, const std::string& args) { return function + "/" + args; }

    const double* median(const std::string& function, const std::string& args) const
    {
        const auto found = medians_.find(key(function, args));
        return found != medians_.end() && found->second > 0.0 ? &found->second : nullptr;
    }

    benchmark::BenchmarkReporter& display_;
    std::map<std::string, double> medians_;
};
}

BENCHMARK(BM_Bare_DecodeOneAfterAnother)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Bare_LoadPngs)->Apply(withThreadCounts)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Engine_LoadPngs)->Apply(withThreadCounts)->UseManualTime()->Unit(benchmark::kMillisecond);

// Defaults first: the same flags given on the command line come later and win.
int main(int argc, char** argv)
{
    std::string repetitions = "--benchmark_repetitions=9";
    std::string interleaving = "--benchmark_enable_random_interleaving=true";
    std::vector<char*> args{argv[0], repetitions.data(), interleaving.data()};
    args.insert(args.end(), argv + 1, argv + argc);
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data()))
        return 1;
    RatioReporter reporter(*benchmark::CreateDefaultDisplayReporter());
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
