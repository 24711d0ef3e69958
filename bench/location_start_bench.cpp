// The program from its start to the first location of a new game, against a
// bare SDL2 + OpenGL start to its first presented frame. Each repetition
// starts the whole program in this process with a profile folder of its own:
// window, device, services and the machine; the splash screens are skipped
// with a key as soon as each shows; the main-menu game loads and its location
// state is entered (reported as the counter "main_menu_location_ms"); the menu's
// new-game request then loads the sample game up to its location state. Frames
// are stepped 0.1 s apart, so the program's own waits (the loading screens'
// least showing times) pass in a few frames and what is timed is its work.
// SDL's video is up before either side starts (window_bench_support.h). The
// bare side opens its 1024 x 768 window, clears and swaps once. Prints
// "ratio program_start wall X cpu Y" (see baseline_ratio.h). Needs a display
// (xvfb-run -a).
#include "bench/baseline_ratio.h"
#include "bench/private_runtime_folder.h"
#include "game/testing/program_run.h"
#include "bench/window_bench_support.h"

#include "game/src/spec/game.h"
#include "game/src/spec/location/location.h"
#include "game/src/spec/menu/menu_main.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

namespace
{
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

const fs::path dataFolder = ORB_SAMPLE_DATA_DIR;

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Whether the location state of the main-menu game, or of another, is entered.
bool inLocationOf(const ProgramRun& program, bool mainMenuGame)
{
    const FsmStates::Game* game = program.active<FsmStates::Game>();
    return program.active<FsmStates::Location>() && game && game->isMainMenuGameLoaded() == mainMenuGame;
}

void BM_Engine_ProgramStart(benchmark::State& state)
{
    // Made in the loop, left after it: stopping the program is not timed.
    std::optional<ScopedUserFolders> home;
    std::optional<ProgramRun> run;
    WindowBench::FrameCpu cpu(state);
    for (auto _ : state)
    {
        run.reset();
        home.emplace("orb_location_start_home");
        const Clock::time_point start = Clock::now();
        ProgramRun& program = run.emplace();
        if (const auto refusal = program.start(dataFolder))
        {
            state.SkipWithError(refusal->c_str());
            return;
        }
        if (!program.stepUntil([&] { return inLocationOf(program, true); }))
        {
            state.SkipWithError("the main-menu game's location was not entered");
            return;
        }
        const double mainMenuSeconds = secondsSince(start);
        if (const auto failure = program.clickMenuButton("button_start_game"))
        {
            state.SkipWithError(failure->c_str());
            return;
        }
        if (!program.stepUntil([&] { return inLocationOf(program, false); }))
        {
            state.SkipWithError("the new game's location was not entered");
            return;
        }
        state.SetIterationTime(secondsSince(start));
        state.counters["main_menu_location_ms"] = mainMenuSeconds * 1e3;
    }
}
BENCHMARK(BM_Engine_ProgramStart)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_Bare_ProgramStart(benchmark::State& state)
{
    WindowBench::FrameCpu cpu(state);
    for (auto _ : state)
    {
        const Clock::time_point start = Clock::now();
        WindowBench::BareGlWindow window;
        if (!window.ok())
        {
            state.SkipWithError(SDL_GetError());
            return;
        }
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        window.swap();
        state.SetIterationTime(secondsSince(start));
    }
}
BENCHMARK(BM_Bare_ProgramStart)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    if (!WindowBench::prepareEnvironment())
    {
        std::fprintf(stderr, "no display: %s\n", SDL_GetError());
        return 1;
    }
    const PrivateRuntimeFolder runtime("location_start");
    const int status = BaselineRatio::runInterleaved(
        argc, argv, {{"program_start", "BM_Engine_ProgramStart", "BM_Bare_ProgramStart"}}, 10);
    return status;
}
