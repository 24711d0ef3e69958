// An empty frame: clearing the window's colour and depth and presenting it,
// through the engine's render system (window frame, render stages, device)
// beside a bare SDL2 + OpenGL loop doing glClear and a buffer swap. Prints
// "ratio present wall X cpu Y" (see baseline_ratio.h).
#include "bench/baseline_ratio.h"
#include "bench/window_bench_support.h"

#include "engine/internals/engine/render_stage.h"
#include "engine/internals/engine/render_wnd.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

namespace
{
constexpr int kFrames = 200;

void BM_Bare_present(benchmark::State& state)
{
    WindowBench::BareGlWindow window;
    if (!window.ok())
    {
        state.SkipWithError("no OpenGL 3.3 core context");
        return;
    }
    glViewport(0, 0, WindowBench::kWidth, WindowBench::kHeight);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClearDepth(1.0);
    const auto frame = [&] {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        window.swap();
    };
    for (int i = 0; i < WindowBench::kWarmUpFrames; ++i)
        frame();
    WindowBench::FrameCpu cpu(state);
    for (auto _ : state)
        frame();
}
BENCHMARK(BM_Bare_present)->Unit(benchmark::kMillisecond)->Iterations(kFrames);

void BM_Engine_present(benchmark::State& state)
{
    WindowBench::EngineWindow engine;
    RenderWnd& window = engine.window();
    window.clearRenderStages();
    window.addRenderStage(std::make_shared<RenderStageSetWindowRenderTarget>());
    window.addRenderStage(std::make_shared<RenderStageClear>(3, 0u, 1.0f));
    for (int i = 0; i < WindowBench::kWarmUpFrames; ++i)
        engine.renderSystem().update(0.016f);
    {
        WindowBench::FrameCpu cpu(state);
        for (auto _ : state)
            engine.renderSystem().update(0.016f);
    }
    window.clearRenderStages();
}
BENCHMARK(BM_Engine_present)->Unit(benchmark::kMillisecond)->Iterations(kFrames);
} // namespace

int main(int argc, char** argv)
{
    if (!WindowBench::prepareEnvironment())
    {
        std::fprintf(stderr, "no display: %s\n", SDL_GetError());
        return 1;
    }
    return BaselineRatio::runInterleaved(argc, argv, {{"present", "BM_Engine_present", "BM_Bare_present"}}, 15);
}
