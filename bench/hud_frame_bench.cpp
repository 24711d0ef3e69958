// One gameplay frame of the sample yard, updated and drawn by the running
// program, with the HUD over it (its layout updated and drawn, its sections
// given their post-update and render events, a hint flying from the bottle
// and a new-goal effect flying into the journal button at all times) beside the same frame with the
// HUD's region holding an empty state instead. The ratio r of the two gives
// the HUD's share of the frame as 1 - 1/r.
//
// BM_Engine_HudGameplayFrame is the frame with the HUD, BM_Bare_HudGameplayFrame
// the frame without it; each iteration is one frame. Prints
//   ratio hud_gameplay_frame wall <x> cpu <y>
// (see baseline_ratio.h). Needs a display (xvfb-run -a).
#include "bench/baseline_ratio.h"
#include "bench/private_runtime_folder.h"
#include "game/testing/program_run.h"
#include "bench/window_bench_support.h"

#include "game/src/fsm/gameplay.h"
#include "game/src/fsm/location/fade_hidden.h"
#include "game/src/fsm/location/main_explore.h"
#include "game/src/spec/hud/hints.h"
#include "game/src/spec/hud/hud.h"
#include "game/src/spec/hud/journal.h"
#include "game/src/spec/location/location.h"
#include "game/src/spec/menu/menu_main.h"

#include "engine/internals/engine/gui/gui_manager.h"
#include "engine/internals/engine/gui/widget.h"
#include "fini/state_registration.h"
#include "game/src/gamecore/section.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace
{
namespace fs = std::filesystem;

const fs::path sampleData = ORB_SAMPLE_DATA_DIR;

// Holds the HUD's region while the baseline runs.
class NoHud : public Fini::State<FsmStates::Gameplay, NoHud, FsmStates::Gameplay::HudRegion>
{
};

const Fini::StateRegistration<NoHud> noHudRegistration;

// The program in the yard with its HUD settled.
struct Game
{
    Game() : home("orb_hud_frame_home")
    {
        if (const auto refusal = program.startNewGame(sampleData))
        {
            failure = *refusal;
            return;
        }
        // The panel of the puzzle the yard does not have fades out.
        for (int i = 0; i < 20; ++i)
            program.frame();
    }

    // Puts the HUD, or the empty state, into the HUD's region.
    bool setHud(bool withHud)
    {
        Fini::Fsm& fsm = program.root().getFsm();
        if (withHud && !program.active<FsmStates::Hud>())
            fsm.transit(*program.active<NoHud>(), &FsmStates::Hud::getStateDescriptor());
        else if (!withHud && !program.active<NoHud>())
            fsm.transit(*program.active<FsmStates::Hud>(), &NoHud::getStateDescriptor());
        if (withHud)
        {
            fsm.postEvent(HudEvents::ShowHints(true));
            fsm.postEvent(HudEvents::ShowJournal(true));
        }
        // Let the sections settle after the HUD was entered anew.
        for (int i = 0; i < 20; ++i)
            program.frame();
        return withHud ? program.active<FsmStates::Hud>() != nullptr : program.active<NoHud>() != nullptr;
    }

    // A new flight and a new effect as soon as the last have gone.
    void keepSectionsBusy()
    {
        Fini::Fsm& fsm = program.root().getFsm();
        if (const auto* hints = program.active<FsmStates::HudStates::Hints>(); hints && hints->getFlights().empty())
            fsm.processEvent(HudEvents::PlayHintVfx(std::nullopt, Vector2(600.0f, 300.0f)));
        if (const auto* journal = program.active<FsmStates::HudStates::Journal>();
            journal && journal->getGoalEffects().empty())
            fsm.processEvent(HudEvents::PlayNewGoalVfx(std::array<float, 2>{512.0f, 384.0f}));
    }

    ScopedUserFolders home;
    ProgramRun program;
    std::optional<std::string> failure;
};

// Stopped in main, before the program's services go.
std::unique_ptr<Game> game;

void runFrames(benchmark::State& state, bool withHud)
{
    if (!game)
        game = std::make_unique<Game>();
    if (game->failure)
    {
        state.SkipWithError(game->failure->c_str());
        return;
    }
    if (!game->setHud(withHud))
    {
        state.SkipWithError("the HUD's region did not change");
        return;
    }
    WindowBench::FrameCpu cpu(state);
    for (auto _ : state)
    {
        if (withHud)
            game->keepSectionsBusy();
        game->program.frame();
    }
}

void BM_Engine_HudGameplayFrame(benchmark::State& state)
{
    runFrames(state, true);
}

void BM_Bare_HudGameplayFrame(benchmark::State& state)
{
    runFrames(state, false);
}

BENCHMARK(BM_Engine_HudGameplayFrame);
BENCHMARK(BM_Bare_HudGameplayFrame);
} // namespace

int main(int argc, char** argv)
{
    if (!WindowBench::prepareEnvironment())
    {
        std::fprintf(stderr, "no display: %s\n", SDL_GetError());
        return 1;
    }
    const PrivateRuntimeFolder runtime("hud_frame");
    const int status = BaselineRatio::runInterleaved(
        argc, argv, {{"hud_gameplay_frame", "BM_Engine_HudGameplayFrame", "BM_Bare_HudGameplayFrame"}}, 9);
    game.reset();
    return status;
}
