// A hint request over a generated game of 30 locations in a chain, 50 objects
// each: in the first location no object has a hint, so the search follows the
// passage through every other location's main section. Beside it, a plain
// loop reads the same states' priorities and keeps the lowest ones.
//
// BM_Engine_HintSearch is the engine, BM_Bare_HintSearch its baseline.
// Repetitions run interleaved in random order; the last line gives the ratio
// of the medians:
//   ratio hint_search wall <x> cpu <y>
#include "baseline_ratio.h"
#include "bench_game_folder.h"
#include "fsm/fsm_location_hint_search.h"
#include "gamecore/explore.h"
#include "gamecore/explore_object.h"
#include "gamecore/explore_object_state.h"
#include "gamecore/location_base.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

namespace
{
constexpr int locationCount = 30;
constexpr int objectCount = 50;

using Gamecore::Sections::Explore;
using Gamecore::Sections::ExploreObject;
using Gamecore::Sections::ExploreObjectState;

std::string placeName(int index)
{
    return "place" + std::string(index < 10 ? "0" : "") + std::to_string(index);
}

// The generated game with every location loaded.
struct Chain : BenchGameFolder
{
    Chain() : BenchGameFolder("hints")
    {
        write();
        makeModel();
        do
        {
            waitWhileLoadingLocations();
            model->loadLocations();
        } while (model->isLoadingLocations() || !model->areAllLocationsLoaded());
        connectPassages();
        Gamecore::LocationBase* first = model->getLocation(placeName(0));
        start = first && first->getMainSection() ? first->getMainSection()->getExplore() : nullptr;
        ready = !model->isLoadingFailed() && start;
    }
    ~Chain() { removeFolder(); }

    void write() const
    {
        put("game_config.xml", "<game_config><start_location src=\"" + placeName(0) + ".loc\"/></game_config>");
        for (int l = 0; l < locationCount; ++l)
        {
            std::string objects = "<object name=\"pass\"><state name=\"on\"/></object>";
            for (int m = 1; m < objectCount; ++m)
            {
                // The first location has no hints; the others one of three priorities each.
                const std::string priority =
                    l ? " hint_bottle_priority=\"" + std::to_string(10 + (l * m) % 3) + "\"" : "";
                objects += "<object name=\"object" + std::to_string(m) + "\"><state name=\"on\"" + priority +
                           "/></object>";
            }
            put(placeName(l) + ".loc",
                "<location><sections><main_explore name=\"main\">" + objects + "</main_explore></sections></location>");
        }
    }

    // The test context scans no game functions: each passage is given the
    // next location as the game's script scan would.
    void connectPassages() const
    {
        for (int l = 0; l < locationCount; ++l)
            if (Gamecore::LocationBase* location = model->getLocation(placeName(l)))
                if (ExploreObject* pass = location->getMainSection()->getExplore()->getObject("pass"))
                    pass->getCurrentState()->setLocations({"/bench/" + placeName((l + 1) % locationCount) + ".loc"});
    }

    Explore* start = nullptr;
    bool ready = false;
};

Chain& chain()
{
    static Chain shared;
    return shared;
}

void BM_Engine_HintSearch(benchmark::State& state)
{
    Chain& shared = chain();
    if (!shared.ready)
    {
        state.SkipWithError("the generated game did not load");
        return;
    }
    std::size_t remoteHints = 0;
    for (auto _ : state)
    {
        FsmStates::LocationStates::HintSearch search(*shared.model, *shared.start);
        const std::vector<FsmStates::LocationStates::HintSearch::HintTarget> candidates =
            search.findCandidates(search.takeSavedState());
        remoteHints = candidates.empty() ? 0 : candidates.front().remoteHints_.size();
        benchmark::DoNotOptimize(remoteHints);
    }
    state.counters["remote_hints"] = double(remoteHints);
}
BENCHMARK(BM_Engine_HintSearch)->Unit(benchmark::kMicrosecond);

// The same states, found once; the loop reads their priorities.
void BM_Bare_HintSearch(benchmark::State& state)
{
    Chain& shared = chain();
    if (!shared.ready)
    {
        state.SkipWithError("the generated game did not load");
        return;
    }
    std::vector<ExploreObjectState*> states;
    for (int l = 1; l < locationCount; ++l)
        shared.model->getLocation(placeName(l))->getMainSection()->getExplore()->forEachObject(
            [&states](ExploreObject& object) { states.push_back(object.getCurrentStateIfStable()); });
    std::vector<ExploreObjectState*> lowest;
    for (auto _ : state)
    {
        std::uint32_t lowestPriority = UINT32_MAX;
        lowest.clear();
        for (ExploreObjectState* objectState : states)
        {
            if (!objectState || !objectState->getHintBottlePriority())
                continue;
            const auto priority = std::uint32_t(*objectState->getHintBottlePriority());
            if (priority < lowestPriority)
            {
                lowestPriority = priority;
                lowest.assign(1, objectState);
            }
            else if (priority == lowestPriority)
                lowest.push_back(objectState);
        }
        benchmark::DoNotOptimize(lowest.data());
    }
    state.counters["remote_hints"] = double(lowest.size());
}
BENCHMARK(BM_Bare_HintSearch)->Unit(benchmark::kMicrosecond);
}

int main(int argc, char** argv)
{
    return BaselineRatio::runInterleaved(argc, argv, {{"hint_search", "BM_Engine_HintSearch", "BM_Bare_HintSearch"}},
                                         9);
}
