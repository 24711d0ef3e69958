// A section view built on the resource system's loader thread and torn down
// again: the location requests the section (its group and priority), the
// loader builds its 2D scene from a scene file of four textured objects and
// decodes their PNG textures, the main thread waits until the section is ready
// and then unloads it. Beside it, the baseline reads the same four files
// through PhysicsFS and decodes them with bare libpng, one after another.
//
// BM_Engine_SectionView is the engine, BM_Bare_SectionView its baseline.
// Repetitions run interleaved in random order; the last line gives the ratio
// of the medians:
//   ratio section_view wall <x> cpu <y>
#include "bench/bare_png.h"
#include "bench/baseline_ratio.h"

#include "game/src/gamecore/location_base.h"
#include "game/src/gamecore/section.h"
#include "game/src/gamecore/tests/test_model.h"

#include "engine/internals/engine/material_man.h"
#include "engine/internals/engine/texture_man.h"
#include "engine/internals/engine_dx/render_system_dx.h"
#include "engine/internals/logger/global_config.h"
#include "engine/externals/rs/resource_system.h"

#include <benchmark/benchmark.h>
#include <physfs.h>
#include <tinyxml.h>

#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{
constexpr int textureCount = 4;
constexpr int textureSide = 512;

std::string texturePath(int index)
{
    return "/view/layer" + std::to_string(index) + ".png";
}

std::vector<std::uint8_t> readFile(const std::string& path)
{
    PHYSFS_File* file = PHYSFS_openRead(path.c_str());
    if (!file)
        return {};
    std::vector<std::uint8_t> bytes(std::size_t(PHYSFS_fileLength(file)));
    PHYSFS_readBytes(file, bytes.data(), bytes.size());
    PHYSFS_close(file);
    return bytes;
}

// Runs the main thread's share of resource work until done holds.
bool pumpUntil(const std::function<bool()>& done)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done())
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        Rs::ResourceSystem::instance().processMainThreadIterations();
        std::this_thread::yield();
    }
    return true;
}

// The headless device, the pictures and a location with the one section,
// made once for the whole run.
struct ViewWorld
{
    ViewWorld()
    {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        GlobalConfig::initialize(false, false);
        const std::filesystem::path folder =
            std::filesystem::temp_directory_path() / ("orb_section_bench_" + std::to_string(getpid()));
        std::filesystem::create_directories(folder / "view");
        std::string scene = "<scene>\n";
        for (int i = 0; i < textureCount; ++i)
        {
            const std::vector<std::uint8_t> png = BarePng::encodeNoisy(textureSide, 0x9E3779B9u * (i + 1));
            std::ofstream(folder / texturePath(i).substr(1), std::ios::binary)
                .write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
            scene += "<object2d name=\"layer" + std::to_string(i) + "\"><texture src=\"layer" + std::to_string(i) +
                     ".png\"/><position x=\"0\" y=\"0\" z=\"" + std::to_string(i) + "\"/></object2d>\n";
        }
        std::ofstream(folder / "view/view.scn") << scene << "</scene>\n";
        PHYSFS_init(nullptr);
        PHYSFS_mount(folder.c_str(), nullptr, 1);
        Rs::ResourceSystem::initialize(1);
        Rs::ResourceSystem::instance().setBudget(std::nullopt);
        RenderSystemDX::initialize(L"section view bench");
        // As in the game: textures asked for on a loader thread load there.
        MaterialMan::instance()->setAsyncLoading(true);
        TextureMan::instance()->setAsyncLoading(true);

        model = std::make_unique<GamecoreTest::TestModel>("/view/view.loc");
        TiXmlDocument document;
        document.Parse(R"(<main_explore name="view"><scenes><scene src="view.scn"/></scenes></main_explore>)");
        section =
            &model->location->addSection(std::make_unique<Gamecore::Section>(*document.RootElement(), *model->location,
                                                                             false, "view", "/view/view.loc"),
                                         true);
    }

    std::unique_ptr<GamecoreTest::TestModel> model;
    Gamecore::Section* section = nullptr;
};

ViewWorld& world()
{
    // Left to the process's end: the device goes with the process.
    static ViewWorld* const instance = new ViewWorld;
    return *instance;
}

void BM_Engine_SectionView(benchmark::State& state)
{
    ViewWorld& shared = world();
    Gamecore::LocationBase& location = *shared.model->location;
    Gamecore::Section& section = *shared.section;
    Rs::ResourceSystem& system = Rs::ResourceSystem::instance();
    for (auto _ : state)
    {
        location.updateSectionPriority(section, 0);
        const bool ready = pumpUntil([&] { return section.isViewInited() && section.isLoaded(); });
        location.unloadSection(section, false);
        const bool gone =
            pumpUntil([&] { return !section.isViewInited() && system.areGroupsLoaded(~std::uint64_t(0)); });
        if (!ready || !gone)
        {
            state.SkipWithError("the section view did not load and unload");
            return;
        }
    }
}
BENCHMARK(BM_Engine_SectionView)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Bare_SectionView(benchmark::State& state)
{
    world();
    BarePng::Image image;
    for (auto _ : state)
        for (int i = 0; i < textureCount; ++i)
        {
            const std::vector<std::uint8_t> file = readFile(texturePath(i));
            if (!BarePng::decodeBgra(file.data(), file.size(), image))
            {
                state.SkipWithError("a picture did not decode");
                return;
            }
            benchmark::DoNotOptimize(image.pixels.data());
        }
}
BENCHMARK(BM_Bare_SectionView)->Unit(benchmark::kMillisecond)->UseRealTime();
}

int main(int argc, char** argv)
{
    return BaselineRatio::runInterleaved(argc, argv, {{"section_view", "BM_Engine_SectionView", "BM_Bare_SectionView"}},
                                         9);
}
