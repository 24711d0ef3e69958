// One frame of the whole program while the yard's well shows as an inset
// (the yard under it, the back scene, the well clipped to its mask through the
// stencil), and one while the same section shows full screen, on a copy of the
// sample data whose well says "fullscreen". Each beside the same pictures
// drawn with bare SDL2 and OpenGL at the same places in a window of the same
// size (bare_inset_frame.h). Each engine repetition starts the program in this
// process, begins a new game, goes to the well and, once nothing moves any
// more (no transit, fade or cross-fade, the well's view built), times the
// frames. Prints "ratio inset_section_frame wall X cpu Y" and
// "ratio full_screen_section_frame wall X cpu Y" (see baseline_ratio.h).
// Needs a display (xvfb-run -a).
#include "bench/bare_inset_frame.h"
#include "bench/baseline_ratio.h"
#include "bench/private_runtime_folder.h"
#include "game/testing/program_run.h"
#include "bench/window_bench_support.h"

#include "game/src/fsm/location/explore.h"
#include "game/src/fsm/location/fade_hidden.h"
#include "game/src/fsm/location/location_events.h"
#include "game/src/fsm/location/render.h"
#include "game/src/fsm/location/transit_inactive.h"
#include "game/src/spec/game.h"
#include "game/src/spec/location/location.h"
#include "game/src/spec/menu/menu_main.h"

#include "game/src/gamecore/section.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace
{
namespace fs = std::filesystem;
namespace States = FsmStates::LocationStates;

constexpr int kFrames = 300;
const fs::path sampleData = ORB_SAMPLE_DATA_DIR;
const char* const wellFile = "resources/scenes/yard/well.xml";

fs::path fullScreenDataFolder()
{
    return fs::temp_directory_path() / ("orb_section_frame_data_" + std::to_string(getpid()));
}

// The sample data with the well shown full screen; made once per run.
const fs::path& fullScreenData()
{
    static const fs::path folder = [] {
        fs::path copy = fullScreenDataFolder();
        fs::remove_all(copy);
        fs::create_directories(copy);
        fs::copy(sampleData / "resources", copy / "resources", fs::copy_options::recursive);
        std::ifstream in(sampleData / wellFile, std::ios::binary);
        std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        const std::string inset = "content_mode=\"inset\"";
        if (const auto at = text.find(inset); at != std::string::npos)
            text.replace(at, inset.size(), "content_mode=\"fullscreen\"");
        std::ofstream(copy / wellFile, std::ios::binary) << text;
        return copy;
    }();
    return folder;
}

// The well shows in region 1 and nothing is under way.
bool wellAtRest(const ProgramRun& program)
{
    const FsmStates::Location* location = program.active<FsmStates::Location>();
    const States::Explore* front = program.active<States::Explore>();
    const States::Render* render = program.active<States::Render>();
    if (!location || !front || !render || !front->getSection() || front->getSection()->getName() != "well")
        return false;
    const Gamecore::Section& well = *front->getSection();
    return location->getCurrentSection() == &well && well.isLoaded() && well.isViewInited() &&
           !render->isCrossfading() && program.active<States::FadeHidden>() &&
           program.active<States::TransitStates::Inactive>();
}

void measureWellFrames(benchmark::State& state, const fs::path& dataFolder, int contentMode)
{
    ScopedUserFolders home("orb_section_frame_home");
    ProgramRun program;
    if (const auto refusal = program.start(dataFolder))
    {
        state.SkipWithError(refusal->c_str());
        return;
    }
    // The well is asked for once the yard rests: a request made while the
    // location still starts up may be lost.
    if (const auto failure = program.newGameFromMenu())
    {
        state.SkipWithError(failure->c_str());
        return;
    }
    program.postEvent(LocationEvents::GotoSection("well", false, false));
    if (!program.stepUntil([&] { return wellAtRest(program); }))
    {
        state.SkipWithError("the well did not show");
        return;
    }
    if (program.active<States::Render>()->getContentMode() != contentMode)
    {
        state.SkipWithError("the well shows in another content mode");
        return;
    }
    for (int i = 0; i < WindowBench::kWarmUpFrames; ++i)
        program.frame();
    WindowBench::FrameCpu cpu(state);
    for (auto _ : state)
        program.frame();
}

void measureBareFrames(benchmark::State& state, BareInsetFrame::Content content)
{
    BareInsetFrame bare(sampleData / "resources", content);
    if (!bare.error().empty())
    {
        state.SkipWithError(bare.error().c_str());
        return;
    }
    for (int i = 0; i < WindowBench::kWarmUpFrames; ++i)
        bare.frame();
    WindowBench::FrameCpu cpu(state);
    for (auto _ : state)
        bare.frame();
}

void BM_Engine_InsetSectionFrame(benchmark::State& state)
{
    measureWellFrames(state, sampleData, Gamecore::Section::CM_Inset);
}
BENCHMARK(BM_Engine_InsetSectionFrame)->Unit(benchmark::kMillisecond)->Iterations(kFrames);

void BM_Bare_InsetSectionFrame(benchmark::State& state)
{
    measureBareFrames(state, BareInsetFrame::Content::Inset);
}
BENCHMARK(BM_Bare_InsetSectionFrame)->Unit(benchmark::kMillisecond)->Iterations(kFrames);

void BM_Engine_FullScreenSectionFrame(benchmark::State& state)
{
    measureWellFrames(state, fullScreenData(), Gamecore::Section::CM_FullScreen);
}
BENCHMARK(BM_Engine_FullScreenSectionFrame)->Unit(benchmark::kMillisecond)->Iterations(kFrames);

void BM_Bare_FullScreenSectionFrame(benchmark::State& state)
{
    measureBareFrames(state, BareInsetFrame::Content::FullScreen);
}
BENCHMARK(BM_Bare_FullScreenSectionFrame)->Unit(benchmark::kMillisecond)->Iterations(kFrames);
} // namespace

int main(int argc, char** argv)
{
    if (!WindowBench::prepareEnvironment())
    {
        std::fprintf(stderr, "no display: %s\n", SDL_GetError());
        return 1;
    }
    const PrivateRuntimeFolder runtime("section_frame");
    const int status = BaselineRatio::runInterleaved(
        argc, argv,
        {{"inset_section_frame", "BM_Engine_InsetSectionFrame", "BM_Bare_InsetSectionFrame"},
         {"full_screen_section_frame", "BM_Engine_FullScreenSectionFrame", "BM_Bare_FullScreenSectionFrame"}},
        10);
    // The data folder's path is found through TMPDIR, the runtime folder.
    fs::remove_all(fullScreenDataFolder());
    return status;
}
