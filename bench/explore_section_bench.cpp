// One frame of the sample yard as the location updates it: the explore
// section's view built from the data, then per frame the section's update
// (its scene, the state entries, every object's "onUpdate" look-up, timers and
// locators), beside a baseline that does the same work on the bare libraries:
// the same scene updated and, in each object's Lua state, the global
// "onUpdate" looked up.
//
// BM_Engine_ExploreFrame is the engine, BM_Bare_ExploreFrame its baseline.
// Repetitions run interleaved in random order; the last line gives the ratio
// of the medians:
//   ratio explore_frame wall <x> cpu <y>
#include "bench/baseline_ratio.h"
#include "bench/headless_explore_systems.h"

#include "game/src/gamecore/explore.h"
#include "game/src/gamecore/explore_object.h"
#include "game/src/gamecore/explore_object_state.h"
#include "game/src/gamecore/tests/sample_locations.h"
#include "game/src/gamecore/tests/test_model.h"

#include "engine/internals/engine/scene2d.h"

#include <benchmark/benchmark.h>
#include <lua.hpp>

#include <memory>
#include <vector>

namespace
{
constexpr float frameTime = 1.0f / 60.0f;

using Gamecore::Sections::Explore;
using Gamecore::Sections::ExploreObject;
using Gamecore::Sections::ExploreObjectState;

// The headless device, the data and the yard with its view built, made once
// for the whole run.
struct Yard
{
    Yard()
    {
        startHeadlessExploreSystems(L"explore bench");
        world = std::make_unique<GamecoreTest::TestModel>("/scenes/yard.loc");
        GamecoreTest::addSectionsFromLocationFile(*world->location);
        Gamecore::Section* main = world->location->getMainSection();
        section = main ? main->getExplore() : nullptr;
        if (!section)
            return;
        world->location->updateSectionPriority(*section, 0);
        ready = GamecoreTest::pumpUntil([this] { return section->isViewInited() && section->isLoaded(); });
        if (ready)
            section->updateSection(0.0f);
    }

    std::unique_ptr<GamecoreTest::TestModel> world;
    Explore* section = nullptr;
    bool ready = false;
};

Yard& yard()
{
    // Left to the process's end: the device goes with the process.
    static Yard* const instance = new Yard;
    return *instance;
}

void BM_Engine_ExploreFrame(benchmark::State& state)
{
    Yard& shared = yard();
    if (!shared.ready)
    {
        state.SkipWithError("the yard did not load");
        return;
    }
    for (auto _ : state)
        shared.section->updateSection(frameTime);
}
BENCHMARK(BM_Engine_ExploreFrame)->Unit(benchmark::kMicrosecond);

void BM_Bare_ExploreFrame(benchmark::State& state)
{
    Yard& shared = yard();
    if (!shared.ready)
    {
        state.SkipWithError("the yard did not load");
        return;
    }
    std::vector<lua_State*> luaStates;
    shared.section->forEachObject([&](ExploreObject& object) {
        if (ExploreObjectState* current = object.getCurrentState(); current && current->getLuaState())
            luaStates.push_back(current->getLuaState());
    });
    Scene2d& scene = *shared.section->getScene();
    for (auto _ : state)
    {
        scene.update(frameTime);
        for (lua_State* L : luaStates)
        {
            lua_getglobal(L, "onUpdate");
            if (lua_isfunction(L, -1))
                lua_pcall(L, 0, 0, 0);
            else
                lua_pop(L, 1);
        }
    }
}
BENCHMARK(BM_Bare_ExploreFrame)->Unit(benchmark::kMicrosecond);
}

int main(int argc, char** argv)
{
    return BaselineRatio::runInterleaved(argc, argv,
                                         {{"explore_frame", "BM_Engine_ExploreFrame", "BM_Bare_ExploreFrame"}}, 9);
}
