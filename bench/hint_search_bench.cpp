// A hint request over a generated game of 30 locations in a chain, 50 objects
// each: in the first location no object has a hint, so the search follows the
// passage through every other location's main section. Beside it the same
// search over plain containers: per location its objects gathered once, the
// locations found by the passages' names in a hash map; the same walk reading
// each object's current state, its priority and passages at the request, the
// same visited list and lowest priorities, then the candidates shuffled and
// sorted.
//
// BM_Engine_HintSearch is the engine, BM_Bare_HintSearch its baseline.
// Repetitions run interleaved in random order; the last line gives the ratio
// of the medians:
//   ratio hint_search wall <x> cpu <y>
#include "bench/baseline_ratio.h"
#include "bench/bench_game_folder.h"
#include "game/src/fsm/fsm_location_hint_search.h"
#include "game/src/gamecore/explore.h"
#include "game/src/gamecore/explore_object.h"
#include "game/src/gamecore/explore_object_state.h"
#include "game/src/gamecore/location_base.h"
#include "engine/internals/math/random15.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <unordered_map>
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
                objects +=
                    "<object name=\"object" + std::to_string(m) + "\"><state name=\"on\"" + priority + "/></object>";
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

struct BareGame
{
    struct Target
    {
        ExploreObjectState* state;
        std::vector<ExploreObjectState*> remoteHints;
        std::uint32_t priority;
    };

    explicit BareGame(Gamecore::Model& model)
    {
        for (int l = 0; l < locationCount; ++l)
        {
            byName.emplace("/bench/" + placeName(l) + ".loc", objects.size());
            std::vector<ExploreObject*>& list = objects.emplace_back();
            model.getLocation(placeName(l))
                ->getMainSection()
                ->getExplore()
                ->forEachObject([&list](ExploreObject& object) { list.push_back(&object); });
        }
    }

    bool behind(const ExploreObject& object, std::vector<std::size_t>& visited, std::uint32_t& lowest,
                std::vector<ExploreObjectState*>& hints) const
    {
        const ExploreObjectState* state = object.getCurrentStateIfStable();
        if (!state || state->isNoWorldAutoHint())
            return false;
        const std::uint32_t lowestBefore = lowest;
        const std::size_t countBefore = hints.size();
        for (const std::string& name : state->getLocations())
        {
            const auto found = byName.find(name);
            if (found == byName.end() || std::find(visited.begin(), visited.end(), found->second) != visited.end())
                continue;
            visited.push_back(found->second);
            for (const ExploreObject* other : objects[found->second])
            {
                ExploreObjectState* otherState = other->getCurrentStateIfStable();
                if (!otherState || !otherState->getHintBottlePriority())
                    continue;
                const auto priority = std::uint32_t(*otherState->getHintBottlePriority());
                if (priority < lowest)
                {
                    lowest = priority;
                    hints.assign(1, otherState);
                }
                else if (priority == lowest)
                    hints.push_back(otherState);
            }
            for (const ExploreObject* other : objects[found->second])
                behind(*other, visited, lowest, hints);
        }
        return lowest != lowestBefore || hints.size() != countBefore;
    }

    std::vector<Target> candidates() const
    {
        std::vector<Target> found;
        for (const ExploreObject* object : objects[0])
        {
            ExploreObjectState* state = object->getCurrentStateIfStable();
            if (!state)
                continue;
            if (state->getHintBottlePriority())
            {
                found.push_back({state, {}, std::uint32_t(*state->getHintBottlePriority())});
                continue;
            }
            Target target{state, {}, UINT32_MAX};
            std::vector<std::size_t> visited{0};
            if (behind(*object, visited, target.priority, target.remoteHints))
                found.push_back(std::move(target));
        }
        Random15::shuffle(found);
        std::sort(found.begin(), found.end(), [](const Target& a, const Target& b) {
            if (a.remoteHints.empty() != b.remoteHints.empty())
                return a.remoteHints.empty();
            if (a.priority != b.priority)
                return a.priority < b.priority;
            return a.remoteHints.size() > b.remoteHints.size();
        });
        return found;
    }

    std::unordered_map<std::string, std::size_t> byName;
    std::vector<std::vector<ExploreObject*>> objects;
};

void BM_Bare_HintSearch(benchmark::State& state)
{
    Chain& shared = chain();
    if (!shared.ready)
    {
        state.SkipWithError("the generated game did not load");
        return;
    }
    const BareGame game(*shared.model);
    std::size_t remoteHints = 0;
    for (auto _ : state)
    {
        const std::vector<BareGame::Target> candidates = game.candidates();
        remoteHints = candidates.empty() ? 0 : candidates.front().remoteHints.size();
        benchmark::DoNotOptimize(remoteHints);
    }
    state.counters["remote_hints"] = double(remoteHints);
}
BENCHMARK(BM_Bare_HintSearch)->Unit(benchmark::kMicrosecond);
}

int main(int argc, char** argv)
{
    return BaselineRatio::runInterleaved(argc, argv, {{"hint_search", "BM_Engine_HintSearch", "BM_Bare_HintSearch"}},
                                         9);
}
