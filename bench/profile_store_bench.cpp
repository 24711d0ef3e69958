// Saving and loading a profile store of 10 profiles with 50 archives of about
// 10 KB each, beside writing and reading the same bytes as one plain file with
// the same fsync.
#include "logger/global_config.h"
#include "serialize/serialize_containers.h"
#include "serialize/serializer_binary.h"
#include "serialize/serializer_xml.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr int profileCount = 10;
constexpr int archiveCount = 50;

// About 10 KB in the binary form: 512 tagged ints and a 6 KB text.
struct SavedGame : Serializable
{
    std::vector<std::int32_t> counters;
    std::string journal;

    static SavedGame sample(int seed)
    {
        SavedGame game;
        for (int i = 0; i < 512; ++i)
            game.counters.push_back(seed * 1000 + i);
        game.journal.assign(6 * 1024, static_cast<char>('a' + seed % 26));
        return game;
    }

    void serialize(SerializeArchive& arc) override
    {
        serializePlainContainer(arc, counters);
        arc % journal;
    }
};

class BenchFolder
{
public:
    BenchFolder()
    {
        static const bool logging = [] {
            GlobalConfig::initialize(false, false);
            return true;
        }();
        (void)logging;
        std::string pattern = (std::filesystem::temp_directory_path() / "orb_bench_store_XXXXXX").string();
        path_ = ::mkdtemp(pattern.data());
    }
    ~BenchFolder() { std::filesystem::remove_all(path_); }
    std::filesystem::path operator/(const char* name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

template <class Store>
void saveArchives(Store& store)
{
    for (std::uint32_t p = 0; p < store.getNumProfiles(); ++p)
    {
        store.switchToProfile(p);
        for (int a = 0; a < archiveCount; ++a)
        {
            SavedGame game = SavedGame::sample(static_cast<int>(p) * archiveCount + a);
            *store.getSaveArchive("location_" + std::to_string(a), 1) % game;
        }
    }
}

template <class Store>
void fillStore(Store& store)
{
    for (int p = 0; p < profileCount; ++p)
        store.addProfile("player " + std::to_string(p));
    saveArchives(store);
}

template <class Store>
std::size_t loadStore(Store& store)
{
    std::size_t loaded = 0;
    for (std::uint32_t p = 0; p < store.getNumProfiles(); ++p)
    {
        store.switchToProfile(p);
        for (int a = 0; a < archiveCount; ++a)
        {
            SavedGame game;
            *store.getLoadArchive("location_" + std::to_string(a), 1) % game;
            loaded += game.counters.size();
        }
    }
    return loaded;
}

// Saving every archive again into a store that is already open, as the game
// does, and flushing it.
template <class Store>
void storeSave(benchmark::State& state, const char* fileName)
{
    BenchFolder folder;
    const auto path = folder / fileName;
    Store store(path, 0);
    fillStore(store);
    for (auto _ : state)
    {
        saveArchives(store);
        store.flush();
    }
    state.SetBytesProcessed(state.iterations() * std::filesystem::file_size(path));
}

template <class Store>
void storeLoad(benchmark::State& state, const char* fileName)
{
    BenchFolder folder;
    const auto path = folder / fileName;
    {
        Store store(path, 0);
        fillStore(store);
    }
    for (auto _ : state)
    {
        auto store = std::make_unique<Store>(path, 0);
        benchmark::DoNotOptimize(loadStore(*store));
        // Closing flushes, which is not part of loading.
        state.PauseTiming();
        store.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * std::filesystem::file_size(path));
}

// The bytes the binary store writes, for the baselines.
std::vector<char> binaryStoreImage()
{
    BenchFolder folder;
    const auto path = folder / "profiles.bin";
    {
        SerializerBinary store(path, 0);
        fillStore(store);
    }
    std::vector<char> bytes(std::filesystem::file_size(path));
    const int fd = ::open(path.c_str(), O_RDONLY);
    benchmark::DoNotOptimize(::read(fd, bytes.data(), bytes.size()));
    ::close(fd);
    return bytes;
}

void BM_BinaryStoreSave(benchmark::State& state) { storeSave<SerializerBinary>(state, "profiles.bin"); }
void BM_XmlStoreSave(benchmark::State& state) { storeSave<SerializerXml>(state, "profiles.dat"); }
void BM_BinaryStoreLoad(benchmark::State& state) { storeLoad<SerializerBinary>(state, "profiles.bin"); }
void BM_XmlStoreLoad(benchmark::State& state) { storeLoad<SerializerXml>(state, "profiles.dat"); }

void BM_PlainFileWrite(benchmark::State& state)
{
    const std::vector<char> bytes = binaryStoreImage();
    BenchFolder folder;
    const auto path = folder / "plain.bin";
    for (auto _ : state)
    {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        benchmark::DoNotOptimize(::write(fd, bytes.data(), bytes.size()));
        ::fsync(fd);
        ::close(fd);
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}

void BM_PlainFileRead(benchmark::State& state)
{
    const std::vector<char> bytes = binaryStoreImage();
    BenchFolder folder;
    const auto path = folder / "plain.bin";
    {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        benchmark::DoNotOptimize(::write(fd, bytes.data(), bytes.size()));
        ::close(fd);
    }
    std::vector<char> readBack(bytes.size());
    for (auto _ : state)
    {
        const int fd = ::open(path.c_str(), O_RDONLY);
        benchmark::DoNotOptimize(::read(fd, readBack.data(), readBack.size()));
        ::close(fd);
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
}

BENCHMARK(BM_PlainFileWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BinaryStoreSave)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_XmlStoreSave)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainFileRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BinaryStoreLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_XmlStoreLoad)->Unit(benchmark::kMillisecond);
