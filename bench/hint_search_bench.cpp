// A hint request over a generated game of 30 locations in a chain, 50 objects
// each: in the first location no object has a hint, so the search follows the
// passage through every other location's main section. Beside it the same
// search over plain containers copied once from the game: per location its
// objects' states, priorities and passages' names, the locations found by
// name in a hash map; the same walk, visited list and lowest priorities, then
// the candidates shuffled and sorted.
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
#include "math/random15.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <optional>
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

// The game's objects as plain data.
struct BareObject
{
    ExploreObjectState* state = nullptr;
    std::optional<std::uint32_t> priority;
    bool noWorldAutoHint = false;
    std::vector<std::string> locations;
};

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
            Gamecore::LocationBase* location = model.getLocation(placeName(l));
            byName.emplace("/bench/" + placeName(l) + ".loc", objects.size());
            objects.emplace_back();
            location->getMainSection()->getExplore()->forEachObject([this](ExploreObject& object) {
                ExploreObjectState* state = object.getCurrentStateIfStable();
                BareObject& copy = objects.back().emplace_back();
                copy.state = state;
                if (state && state->getHintBottlePriority())
                    copy.priority = std::uint32_t(*state->getHintBottlePriority());
                copy.noWorldAutoHint = state && state->isNoWorldAutoHint();
                if (state)
                    copy.locations = state->getLocations();
            });
        }
    }

    bool behind(const BareObject& object, std::vector<std::size_t>& visited, std::uint32_t& lowest,
                std::vector<ExploreObjectState*>& hints) const
    {
        if (!object.state || object.noWorldAutoHint)
            return false;
        const std::uint32_t lowestBefore = lowest;
        const std::size_t countBefore = hints.size();
        for (const std::string& name : object.locations)
        {
            const auto found = byName.find(name);
            if (found == byName.end() ||
                std::find(visited.begin(), visited.end(), found->second) != visited.end())
                continue;
            visited.push_back(found->second);
            for (const BareObject& other : objects[found->second])
                if (other.priority)
                {
                    if (*other.priority < lowest)
                    {
                        lowest = *other.priority;
                        hints.assign(1, other.state);
                    }
                    else if (*other.priority == lowest)
                        hints.push_back(other.state);
                }
            for (const BareObject& other : objects[found->second])
                behind(other, visited, lowest, hints);
        }
        return lowest != lowestBefore || hints.size() != countBefore;
    }

    std::vector<Target> candidates() const
    {
        std::vector<Target> found;
        for (const BareObject& object : objects[0])
        {
            if (!object.state)
                continue;
            if (object.priority)
            {
                found.push_back({object.state, {}, *object.priority});
                continue;
            }
            Target target{object.state, {}, UINT32_MAX};
            std::vector<std::size_t> visited{0};
            if (behind(object, visited, target.priority, target.remoteHints))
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
    std::vector<std::vector<BareObject>> objects;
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
