// Mouse moves over the objects of an explore section in the running program:
// each move enters at the root and goes through the gameplay and location
// states to the explore core, which picks the object under the point and runs
// its "onMouseMove" handler (and the enter and leave look-ups). The section is
// the yard of a copy of the sample data holding 50 or 200 generated objects,
// each a small picture with a script that defines "onMouseMove". The baseline
// does the least the same work needs: the section's own pick at the same
// points and, in a bare Lua state, lua_getglobal and lua_pcall of the handler
// with the object's id.
//
// BM_Engine_ExploreMouse50/200 are the engine, BM_Bare_ExploreMouse50/200
// their baselines; each iteration is one move. Prints
//   ratio explore_mouse_<n> wall <x> cpu <y>
// (see baseline_ratio.h). Needs a display (xvfb-run -a).
#include "bench/baseline_ratio.h"
#include "bench/private_runtime_folder.h"
#include "game/testing/program_run.h"
#include "bench/window_bench_support.h"

#include "game/src/fsm/fsm_events.h"
#include "game/src/fsm/fsm_location_explore_core.h"
#include "game/src/fsm/location/fade_hidden.h"
#include "game/src/fsm/location/main_explore.h"
#include "game/src/spec/location/location.h"
#include "game/src/spec/menu/menu_main.h"

#include "game/src/gamecore/explore.h"
#include "game/src/gamecore/explore_object.h"

#include <benchmark/benchmark.h>
#include <lua.hpp>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace
{
namespace fs = std::filesystem;

const fs::path sampleResources = fs::path(ORB_SAMPLE_DATA_DIR) / "resources";
constexpr int columns = 20;
constexpr int spacing = 48;
// An opaque picture: every point of it picks its object.
const char* const picture = "/menu/check_off.png";
constexpr int pictureSize = 32;

// The sample data with the yard's objects replaced by count generated ones.
fs::path writeData(int count)
{
    fs::path folder =
        fs::temp_directory_path() / ("orb_explore_core_" + std::to_string(getpid()) + "_" + std::to_string(count));
    fs::remove_all(folder);
    fs::create_directories(folder);
    fs::copy(sampleResources, folder / "resources", fs::copy_options::recursive);
    const fs::path yard = folder / "resources/scenes/yard";
    std::ofstream(yard / "bench.lua") << "---s\nfunction onMouseMove(this)\nend\n";
    std::ofstream xml(yard / "yard.xml");
    xml << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<main_explore name=\"yard\">\n"
           "<scenes><scene src=\"yard.scn\"/></scenes>\n";
    for (int i = 0; i < count; ++i)
        xml << "<object name=\"o" << i << "\"><state name=\"s\" cursor=\"active\" tooltip=\"t\">"
            << "<texture src=\"" << picture << "\"/><position x=\"" << 16 + (i % columns) * spacing << "\" y=\""
            << 16 + (i / columns) * spacing << "\" z=\"-1\"/></state><script src=\"bench.lua\"/></object>\n";
    xml << "</main_explore>\n";
    return folder;
}

// Removed when the program that reads it has stopped.
struct GeneratedData
{
    ~GeneratedData() { fs::remove_all(folder); }
    fs::path folder;
};

// The program in the yard of a generated game, the points over its objects.
struct Game
{
    explicit Game(int count) : data{writeData(count)}, home("orb_explore_core_home")
    {
        if (const auto refusal = program.startNewGame(data.folder))
        {
            failure = *refusal;
            return;
        }
        section = program.active<FsmStates::LocationStates::MainExplore>()->getExploreSection();
        for (int i = 0; i < count; ++i)
            points.emplace_back(16 + (i % columns) * spacing + pictureSize / 2,
                                16 + (i / columns) * spacing + pictureSize / 2);
        {
            const std::lock_guard lock(section->getViewLock());
            for (const auto& [x, y] : points)
                if (!section->pickObject(x, y))
                    failure = "a generated object is not under its point";
        }
        // A move must reach the core: the object under it becomes the hovered one.
        program.root().getFsm().processEvent(
            FsmEvents::MouseEvent(FsmEvents::MouseEvent::Move, points.back().first, points.back().second));
        const FsmStates::LocationStates::ExploreCore* core =
            program.active<FsmStates::LocationStates::MainExplore>()->getCore();
        if (!core->getHoveredObject())
            failure = "a move does not reach the explore core";
    }

    GeneratedData data;
    ScopedUserFolders home;
    ProgramRun program;
    std::optional<std::string> failure;
    Gamecore::Sections::Explore* section = nullptr;
    std::vector<std::pair<int, int>> points;
};

// One program at a time: the interleaved repetitions start the other size's
// anew. Stopped in main, before the program's services go.
std::unique_ptr<Game> game;
int gameCount = 0;

Game* gameOf(int count, benchmark::State& state)
{
    if (!game || gameCount != count)
    {
        game.reset();
        game = std::make_unique<Game>(count);
        gameCount = count;
    }
    if (game->failure)
    {
        state.SkipWithError(game->failure->c_str());
        return nullptr;
    }
    return game.get();
}

template <int Count>
void BM_Engine_ExploreMouse(benchmark::State& state)
{
    Game* game = gameOf(Count, state);
    if (!game)
        return;
    Fini::Fsm& fsm = game->program.root().getFsm();
    std::size_t i = 0;
    WindowBench::FrameCpu cpu(state);
    for (auto _ : state)
    {
        const auto& [x, y] = game->points[i++ % game->points.size()];
        fsm.processEvent(FsmEvents::MouseEvent(FsmEvents::MouseEvent::Move, x, y));
    }
}

template <int Count>
void BM_Bare_ExploreMouse(benchmark::State& state)
{
    Game* game = gameOf(Count, state);
    if (!game)
        return;
    lua_State* lua = luaL_newstate();
    luaL_dostring(lua, "function onMouseMove(this)\nend\n");
    const std::string id = "yard.o0";
    std::size_t i = 0;
    {
        WindowBench::FrameCpu cpu(state);
        for (auto _ : state)
        {
            const auto& [x, y] = game->points[i++ % game->points.size()];
            {
                const std::lock_guard lock(game->section->getViewLock());
                benchmark::DoNotOptimize(game->section->pickObject(x, y));
            }
            lua_getglobal(lua, "onMouseMove");
            lua_pushlstring(lua, id.data(), id.size());
            lua_pcall(lua, 1, 0, 0);
        }
    }
    lua_close(lua);
}

BENCHMARK(BM_Engine_ExploreMouse<50>)->Name("BM_Engine_ExploreMouse50");
BENCHMARK(BM_Bare_ExploreMouse<50>)->Name("BM_Bare_ExploreMouse50");
BENCHMARK(BM_Engine_ExploreMouse<200>)->Name("BM_Engine_ExploreMouse200");
BENCHMARK(BM_Bare_ExploreMouse<200>)->Name("BM_Bare_ExploreMouse200");
} // namespace

int main(int argc, char** argv)
{
    if (!WindowBench::prepareEnvironment())
    {
        std::fprintf(stderr, "no display: %s\n", SDL_GetError());
        return 1;
    }
    const PrivateRuntimeFolder runtime("explore_core");
    const int status =
        BaselineRatio::runInterleaved(argc, argv,
                                      {{"explore_mouse_50", "BM_Engine_ExploreMouse50", "BM_Bare_ExploreMouse50"},
                                       {"explore_mouse_200", "BM_Engine_ExploreMouse200", "BM_Bare_ExploreMouse200"}},
                                      5);
    game.reset();
    return status;
}
