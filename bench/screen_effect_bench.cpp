// One drawing of the yard's view through a screen effect (the view drawn into
// the gameplay's effect texture, then that texture put on the screen through
// the gray effect's full-screen quad), beside the baseline: the same view drawn
// straight to the window, as the location does with no effect. Both run in
// one program started in this process on the sample data, once the new game's
// yard shows with nothing under way; each drawing waits for the device to
// finish by reading one pixel back. Prints "ratio screen_effect_frame wall X
// cpu Y" (see baseline_ratio.h). A second pair draws a frame of the gray
// splash, paused early in splash 4 (the view into the effect texture, then
// the two full-screen passes into the splash's render targets and the one
// that blends them on the screen) beside the plain effect's frame of the same
// view, and prints "ratio gray_splash_frame ...". Needs a display (xvfb-run -a).
#include "baseline_ratio.h"
#include "private_runtime_folder.h"
#include "testing/program_run.h"
#include "window_bench_support.h"

#include "fsm/location/empty.h"
#include "fsm/location/fade_hidden.h"
#include "fsm/location/location_events.h"
#include "fsm/location/render.h"
#include "fsm/location/transit_inactive.h"
#include "spec/game.h"
#include "spec/location/location.h"
#include "spec/location/screen_effect/screen_effect_gray.h"
#include "spec/menu/menu_main.h"

#include "engine/render_system.h"
#include "engine_dx/render_system_dx.h"
#include "platform/gpu/device.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace
{
namespace fs = std::filesystem;
namespace States = FsmStates::LocationStates;

constexpr int kDrawings = 300;
const fs::path sampleData = ORB_SAMPLE_DATA_DIR;

// The yard shows with the gray effect, its splash playing when asked; null
// with the reason when it did not come to that.
struct YardProgram
{
    ScopedUserFolders home{"orb_screen_effect_home"};
    ProgramRun program;
    std::string refusal;

    explicit YardProgram(bool splash = false)
    {
        if (const auto refused = program.startNewGame(sampleData))
        {
            refusal = *refused;
            return;
        }
        program.postEvent(LocationEvents::SwitchScreenEffect(States::ScreenEffectGray::effectType));
        if (!program.stepUntil([&] { return program.active<States::ScreenEffectGray>(); }))
        {
            refusal = "the gray effect did not show";
            return;
        }
        if (!splash)
            return;
        // Held where the first frame leaves it: nothing steps the program while it is measured.
        program.postEvent(ScreenEffectGrayEvents::Play());
        if (!program.stepUntil([&] { return program.active<States::ScreenEffectGray>()->isSplashPlaying(); }))
            refusal = "the gray splash did not play";
    }
};

void measureDrawings(benchmark::State& state, const std::function<void(States::Render&, States::ScreenEffect&)>& draw,
                     bool splash = false)
{
    YardProgram yard(splash);
    if (!yard.refusal.empty())
    {
        state.SkipWithError(yard.refusal.c_str());
        return;
    }
    States::Render& render = *yard.program.active<States::Render>();
    States::ScreenEffect& effect = *render.getScreenEffect();
    RenderSystem& renderSystem = *RenderSystem::instance();
    Platform::Gpu::Device& device = *RenderSystemDX::instance()->getDevice();
    const auto drawOnce = [&] {
        renderSystem.setWindowRenderTargets();
        renderSystem.clear(3, 0, 1.0f, std::nullopt);
        draw(render, effect);
        benchmark::DoNotOptimize(device.readPixels({0, 0, 1, 1}));
    };
    for (int i = 0; i < WindowBench::kWarmUpFrames; ++i)
        drawOnce();
    WindowBench::FrameCpu cpu(state);
    for (auto _ : state)
        drawOnce();
}

void BM_Engine_ScreenEffectFrame(benchmark::State& state)
{
    measureDrawings(state, [](States::Render& render, States::ScreenEffect& effect) {
        Texture& view = render.renderMainToTexture();
        effect.renderToTexture(view);
        effect.render(view);
    });
}
BENCHMARK(BM_Engine_ScreenEffectFrame)->Unit(benchmark::kMillisecond)->Iterations(kDrawings);

// The baseline: no effect, the view drawn directly.
void BM_Bare_ScreenEffectFrame(benchmark::State& state)
{
    measureDrawings(state, [](States::Render& render, States::ScreenEffect&) { render.renderMain(); });
}
BENCHMARK(BM_Bare_ScreenEffectFrame)->Unit(benchmark::kMillisecond)->Iterations(kDrawings);

void BM_Engine_gray_splash_frame(benchmark::State& state)
{
    measureDrawings(
        state,
        [](States::Render& render, States::ScreenEffect& effect) {
            Texture& view = render.renderMainToTexture();
            effect.renderToTexture(view);
            effect.render(view);
        },
        true);
}
BENCHMARK(BM_Engine_gray_splash_frame)->Unit(benchmark::kMillisecond)->Iterations(kDrawings);

// The plain effect's frame of the same view: drawn directly.
void BM_Bare_gray_splash_frame(benchmark::State& state)
{
    measureDrawings(state, [](States::Render& render, States::ScreenEffect&) { render.renderMain(); }, true);
}
BENCHMARK(BM_Bare_gray_splash_frame)->Unit(benchmark::kMillisecond)->Iterations(kDrawings);
} // namespace

int main(int argc, char** argv)
{
    if (!WindowBench::prepareEnvironment())
    {
        std::fprintf(stderr, "no display: %s\n", SDL_GetError());
        return 1;
    }
    const PrivateRuntimeFolder runtime("screen_effect");
    const int status = BaselineRatio::runInterleaved(
        argc, argv,
        {{"screen_effect_frame", "BM_Engine_ScreenEffectFrame", "BM_Bare_ScreenEffectFrame"},
         {"gray_splash_frame", "BM_Engine_gray_splash_frame", "BM_Bare_gray_splash_frame"}},
        10);
    return status;
}
