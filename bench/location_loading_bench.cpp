// Loading a location of N sections of M objects of K states each, every
// object with a script whose dependencies are parsed, as the model loads it
// on demand (after clearing it), beside a baseline that reads the same files
// raw through PhysicsFS.
//
// BM_Engine_LocationLoading is the engine, BM_Bare_LocationLoading its
// baseline. Repetitions run interleaved in random order; the last line gives
// the ratio of the medians:
//   ratio location_loading wall <x> cpu <y>
#include "bench/baseline_ratio.h"
#include "bench/bench_game_folder.h"
#include "game/src/gamecore/location_base.h"

#include <benchmark/benchmark.h>
#include <physfs.h>

#include <string>
#include <vector>

namespace
{
constexpr int sectionCount = 6;
constexpr int objectCount = 10;
constexpr int stateCount = 4;

// The generated game with the model loaded once by its loading thread.
struct Game : BenchGameFolder
{
    Game() : BenchGameFolder("locations")
    {
        write();
        makeModel();
        waitWhileLoadingLocations();
        location = model->findLocation("place");
        ready = location && location->isLoaded() && !model->isLoadingFailed();
    }

    void write()
    {
        // Read when the model is made, not when the location loads.
        put("game_config.xml", R"(<game_config><start_location src="place.loc"/></game_config>)");
        std::string script = "-- generated\n";
        std::string states;
        for (int k = 0; k < stateCount; ++k)
        {
            const std::string state = "s" + std::to_string(k);
            script += "\n---" + state +
                      "\nfunction onLMouseUp(this)\n    incrementGlobal(\"clicks\")\n"
                      "    gotoState(this, \"s" +
                      std::to_string((k + 1) % stateCount) + "\")\nend\n";
            states += (k ? "|" : "") + state;
        }
        std::string sections;
        for (int n = 0; n < sectionCount; ++n)
        {
            const std::string name = "section" + std::to_string(n);
            // A section file's root has the tag of the element referring to it.
            const std::string tag = n ? "explore" : "main_explore";
            const std::string folder = std::string("place/").append(name).append("/");
            std::string section = "<" + tag;
            section.append(" name=\"").append(name).append("\">");
            for (int m = 0; m < objectCount; ++m)
            {
                const std::string object = "object" + std::to_string(m);
                files.push_back(put(std::string(folder).append(object).append(".lua"), script));
                section.append("<object name=\"").append(object).append("\"><state name=\"").append(states);
                section.append("\"/><script src=\"").append(object).append(".lua\"/></object>");
            }
            section.append("</").append(tag).append(">");
            files.push_back(put(std::string(folder).append(name).append(".xml"), section));
            sections.append("<").append(tag).append(" name=\"").append(name).append("\" src=\"").append(folder);
            sections.append(name).append(".xml\"/>");
        }
        files.push_back(put("place.loc", "<location><sections>" + sections + "</sections></location>"));
    }

    // The files the location reads as it loads.
    std::vector<std::string> files;
    Gamecore::LocationBase* location = nullptr;
    bool ready = false;
};

Game& game()
{
    // Left to the process's end, like the resource system it registered with.
    static Game* const instance = new Game;
    return *instance;
}

void BM_Engine_LocationLoading(benchmark::State& state)
{
    Game& shared = game();
    if (!shared.ready)
    {
        state.SkipWithError("the generated location did not load");
        return;
    }
    for (auto _ : state)
    {
        shared.location->clear();
        benchmark::DoNotOptimize(shared.model->getLocation("place"));
    }
}
BENCHMARK(BM_Engine_LocationLoading)->Unit(benchmark::kMicrosecond);

void BM_Bare_LocationLoading(benchmark::State& state)
{
    Game& shared = game();
    std::vector<char> buffer;
    for (auto _ : state)
    {
        for (const std::string& path : shared.files)
        {
            PHYSFS_File* file = PHYSFS_openRead(path.c_str());
            if (!file)
                continue;
            buffer.resize(static_cast<std::size_t>(PHYSFS_fileLength(file)));
            PHYSFS_readBytes(file, buffer.data(), buffer.size());
            PHYSFS_close(file);
            benchmark::DoNotOptimize(buffer.data());
        }
    }
}
BENCHMARK(BM_Bare_LocationLoading)->Unit(benchmark::kMicrosecond);
}

int main(int argc, char** argv)
{
    const int result = BaselineRatio::runInterleaved(
        argc, argv, {{"location_loading", "BM_Engine_LocationLoading", "BM_Bare_LocationLoading"}}, 9);
    game().removeFolder();
    return result;
}
