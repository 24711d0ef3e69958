// One frame step of the game's top state once the splash screens have ended
// (only the still empty game state below it, and the cursor), against the
// render system's bare frame (clear, present and the window's messages) at the
// same size, so that what the machine adds per frame shows. The game starts in
// full screen, so its frame also draws through the window's render-target
// texture and shows it with one full-screen pass, which the bare frame does not. Prints
// "ratio root_frame wall X cpu Y" (see baseline_ratio.h). Needs a display
// (xvfb-run -a).
#include "bench/baseline_ratio.h"
#include "bench/private_runtime_folder.h"
#include "bench/window_bench_support.h"

#include "engine/internals/engine/render_stage.h"
#include "engine/internals/engine/render_wnd.h"
#include "game/src/pc/program_services.h"
#include "game/src/spec/game.h"
#include "game/src/spec/root.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

namespace
{
constexpr int kFrames = 300;
constexpr float kStep = 1.0f / 60.0f;

const std::filesystem::path dataFolder = ORB_SAMPLE_DATA_DIR;

void BM_Bare_RootFrame(benchmark::State& state)
{
    GlobalConfig::initialize(false, false);
    PHYSFS_init(nullptr);
    PHYSFS_mount((dataFolder / "resources").c_str(), nullptr, 1);
    Rs::ResourceSystem::initialize(1);
    RenderSystemDX::initialize(L"Orbelline");
    SDL_GL_SetSwapInterval(0);
    {
        RenderSystem& renderSystem = *RenderSystem::instance();
        RenderWnd& window = *renderSystem.getWindow(0);
        window.clearRenderStages();
        window.addRenderStage(std::make_shared<RenderStageSetWindowRenderTarget>());
        window.addRenderStage(std::make_shared<RenderStageClear>(3, 0u, 1.0f));
        const auto frame = [&] {
            renderSystem.update(kStep);
            window.processMessages();
        };
        for (int i = 0; i < WindowBench::kWarmUpFrames; ++i)
            frame();
        WindowBench::FrameCpu cpu(state);
        for (auto _ : state)
            frame();
    }
    RenderSystem::instance()->closeAllWindows();
    RenderSystemDX::shutdown();
    Rs::ResourceSystem::shutdown();
    PHYSFS_deinit();
    GlobalConfig::shutdown();
}
BENCHMARK(BM_Bare_RootFrame)->Unit(benchmark::kMillisecond)->Iterations(kFrames);

void BM_Engine_RootFrame(benchmark::State& state)
{
    ProgramServices services;
    if (const auto refusal = services.start({nullptr, {}, dataFolder, &FsmStates::Root::getStateDescriptor()}))
    {
        state.SkipWithError(refusal->message.c_str());
        return;
    }
    SDL_GL_SetSwapInterval(0);
    FsmStates::RootBase& root = *services.root();
    // The splashes pass within seconds; a game that never comes is reported, not waited for.
    constexpr int kMostStartFrames = 60 * 60;
    for (int frame = 0; !root.getFsm().findActiveState(&FsmStates::Game::getStateDescriptor()); ++frame)
    {
        if (frame == kMostStartFrames)
        {
            state.SkipWithError("the game state never came");
            return;
        }
        root.processFrame(kStep);
    }
    for (int i = 0; i < WindowBench::kWarmUpFrames; ++i)
        root.processFrame(kStep);
    WindowBench::FrameCpu cpu(state);
    for (auto _ : state)
        root.processFrame(kStep);
}
BENCHMARK(BM_Engine_RootFrame)->Unit(benchmark::kMillisecond)->Iterations(kFrames);
} // namespace

int main(int argc, char** argv)
{
    if (!WindowBench::prepareEnvironment())
    {
        std::fprintf(stderr, "no display: %s\n", SDL_GetError());
        return 1;
    }
    const PrivateRuntimeFolder runtime("root_frame");
    const int status =
        BaselineRatio::runInterleaved(argc, argv, {{"root_frame", "BM_Engine_RootFrame", "BM_Bare_RootFrame"}}, 15);
    return status;
}
