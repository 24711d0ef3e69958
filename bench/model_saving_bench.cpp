// Saving and loading a game of 20 loaded locations (three sections of four
// objects each) into and from both profile stores, as the game does besides
// its three small archives: the model's record and every location's archive,
// then a flush; loading makes a fresh store from the file, reads the record
// and hands every location its archive. The baselines write and read the
// same number of bytes as one plain archive through the same kind of store.
//
// Pairs (the last lines give the ratio of the medians):
//   ratio saving_xml / saving_binary / loading_xml / loading_binary wall <x> cpu <y>
#include "bench/baseline_ratio.h"
#include "bench/bench_game_folder.h"
#include "engine/internals/serialize/serializer_binary.h"
#include "engine/internals/serialize/serializer_xml.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

namespace
{
constexpr int locationCount = 20;
constexpr int sectionCount = 3;
constexpr int objectCount = 4;

// The generated game with every location loaded.
struct Game : BenchGameFolder
{
    Game() : BenchGameFolder("saving")
    {
        write();
        makeModel();
        do
        {
            waitWhileLoadingLocations();
            model->loadLocations();
        } while (model->isLoadingLocations() || !model->areAllLocationsLoaded());
        ready = !model->isLoadingFailed();
    }

    void write() const
    {
        put("game_config.xml", R"(<game_config><start_location src="place00.loc"/></game_config>)");
        put("object.lua", "\n---s0\nfunction onLMouseUp(this)\n    gotoState(this, \"s1\")\nend\n");
        for (int l = 0; l < locationCount; ++l)
        {
            const std::string location = "place" + std::string(l < 10 ? "0" : "") + std::to_string(l);
            std::string sections;
            for (int n = 0; n < sectionCount; ++n)
            {
                const std::string tag = n ? "explore" : "main_explore";
                sections += "<" + tag + " name=\"section" + std::to_string(n) + "\">";
                for (int m = 0; m < objectCount; ++m)
                    sections += "<object name=\"object" + std::to_string(m) +
                                "\"><state name=\"s0|s1|s2\"/><script src=\"/bench/object.lua\"/></object>";
                sections += "</" + tag + ">";
            }
            put(location + ".loc", "<location><sections>" + sections + "</sections></location>");
        }
    }

    bool ready = false;
};

Game& game()
{
    // Left to the process's end, like the resource system it registered with.
    static Game* const instance = new Game;
    return *instance;
}

template <class Store>
std::unique_ptr<Store> openStore(const std::filesystem::path& file)
{
    auto store = std::make_unique<Store>(file, 0);
    if (!store->getCurrentProfileIndex())
    {
        if (const std::optional<std::uint32_t> profile = store->findProfile("player"))
            store->switchToProfile(*profile);
        else
            store->switchToProfile(*store->addProfile("player"));
    }
    return store;
}

void saveGame(Serializer& store, Gamecore::Model& model)
{
    *store.getSaveArchive("game", 1) % model;
    model.saveLocations(store);
    store.flush();
}

template <class Store>
std::filesystem::path gameFile()
{
    return game().folder / (std::is_same_v<Store, SerializerXml> ? "game.xml" : "game.bin");
}

template <class Store>
std::filesystem::path plainFile()
{
    return game().folder / (std::is_same_v<Store, SerializerXml> ? "plain.xml" : "plain.bin");
}

// As many bytes as the saved game's file, as one string.
template <class Store>
std::string plainBytes()
{
    if (!std::filesystem::exists(gameFile<Store>()))
        saveGame(*openStore<Store>(gameFile<Store>()), *game().model);
    return std::string(std::filesystem::file_size(gameFile<Store>()), 'x');
}

template <class Store>
void BM_Engine_Saving(benchmark::State& state)
{
    Game& shared = game();
    if (!shared.ready)
    {
        state.SkipWithError("the generated game did not load");
        return;
    }
    const std::unique_ptr<Store> store = openStore<Store>(gameFile<Store>());
    for (auto _ : state)
        saveGame(*store, *shared.model);
}

template <class Store>
void BM_Bare_Saving(benchmark::State& state)
{
    std::string bytes = plainBytes<Store>();
    const std::unique_ptr<Store> store = openStore<Store>(plainFile<Store>());
    for (auto _ : state)
    {
        *store->getSaveArchive("plain", 1) % bytes;
        store->flush();
    }
}

template <class Store>
void BM_Engine_Loading(benchmark::State& state)
{
    Game& shared = game();
    if (!shared.ready)
    {
        state.SkipWithError("the generated game did not load");
        return;
    }
    saveGame(*openStore<Store>(gameFile<Store>()), *shared.model);
    // Every location is loaded, so each archive is read at once.
    for (auto _ : state)
    {
        const std::unique_ptr<Store> store = openStore<Store>(gameFile<Store>());
        if (SerializeArchivePtr record = store->getLoadArchive("game"))
            *record % *shared.model;
        shared.model->loadLocationArchives(*store);
    }
}

template <class Store>
void BM_Bare_Loading(benchmark::State& state)
{
    {
        std::string bytes = plainBytes<Store>();
        const std::unique_ptr<Store> store = openStore<Store>(plainFile<Store>());
        *store->getSaveArchive("plain", 1) % bytes;
        store->flush();
    }
    std::string read;
    for (auto _ : state)
    {
        const std::unique_ptr<Store> store = openStore<Store>(plainFile<Store>());
        if (SerializeArchivePtr plain = store->getLoadArchive("plain"))
            *plain % read;
        benchmark::DoNotOptimize(read.data());
    }
}

void BM_Engine_SavingXml(benchmark::State& state)
{
    BM_Engine_Saving<SerializerXml>(state);
}
void BM_Bare_SavingXml(benchmark::State& state)
{
    BM_Bare_Saving<SerializerXml>(state);
}
void BM_Engine_SavingBinary(benchmark::State& state)
{
    BM_Engine_Saving<SerializerBinary>(state);
}
void BM_Bare_SavingBinary(benchmark::State& state)
{
    BM_Bare_Saving<SerializerBinary>(state);
}
void BM_Engine_LoadingXml(benchmark::State& state)
{
    BM_Engine_Loading<SerializerXml>(state);
}
void BM_Bare_LoadingXml(benchmark::State& state)
{
    BM_Bare_Loading<SerializerXml>(state);
}
void BM_Engine_LoadingBinary(benchmark::State& state)
{
    BM_Engine_Loading<SerializerBinary>(state);
}
void BM_Bare_LoadingBinary(benchmark::State& state)
{
    BM_Bare_Loading<SerializerBinary>(state);
}
BENCHMARK(BM_Engine_SavingXml)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Bare_SavingXml)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Engine_SavingBinary)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Bare_SavingBinary)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Engine_LoadingXml)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Bare_LoadingXml)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Engine_LoadingBinary)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Bare_LoadingBinary)->Unit(benchmark::kMicrosecond);
}

int main(int argc, char** argv)
{
    const int result =
        BaselineRatio::runInterleaved(argc, argv,
                                      {{"saving_xml", "BM_Engine_SavingXml", "BM_Bare_SavingXml"},
                                       {"saving_binary", "BM_Engine_SavingBinary", "BM_Bare_SavingBinary"},
                                       {"loading_xml", "BM_Engine_LoadingXml", "BM_Bare_LoadingXml"},
                                       {"loading_binary", "BM_Engine_LoadingBinary", "BM_Bare_LoadingBinary"}},
                                      9);
    game().removeFolder();
    return result;
}
