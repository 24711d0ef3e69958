// Saving and loading a profile store of 10 profiles with 50 archives of about
// 10 KB each, beside a baseline doing the same work without the engine: for
// the binary store the same bytes written with fsync and read back, for the
// XML store the same document built, printed and written with fsync by bare
// TinyXML, and read back and parsed by it, every value converted.
//
// BM_Engine_<path> is the engine, BM_Bare_<path> its baseline. Repetitions
// run interleaved in random order (9 of each unless the command line says
// otherwise), with freed memory kept in the process (see main). At the end
// one line per measure gives the ratios of the engine's medians of real and
// CPU time per iteration to the baseline's:
//   ratio <binary|xml>_store_<save|load|save_load> wall <ratio> cpu <ratio> (engine <ms> ms, bare <ms> ms)
// save_load compares the sums of the save and load medians.
#include "logger/global_config.h"
#include "serialize/serialize_containers.h"
#include "serialize/serializer_binary.h"
#include "serialize/serializer_xml.h"

#include <benchmark/benchmark.h>
#include <tinyxml.h>

#include <fcntl.h>
#include <malloc.h>
#include <stdlib.h>
#include <unistd.h>

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr int profileCount = 10;
constexpr int archiveCount = 50;
constexpr int counterCount = 512;

// About 10 KB in the binary form: 512 tagged ints and a 6 KB text.
struct SavedGame : Serializable
{
    std::vector<std::int32_t> counters;
    std::string journal;

    static SavedGame sample(int seed)
    {
        SavedGame game;
        for (int i = 0; i < counterCount; ++i)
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

std::string profileName(int profile)
{
    return "player " + std::to_string(profile);
}

const std::string& archiveName(int archive)
{
    static const std::vector<std::string> names = [] {
        std::vector<std::string> all;
        for (int a = 0; a < archiveCount; ++a)
            all.push_back("location_" + std::to_string(a));
        return all;
    }();
    return names[archive];
}

// The games are made once: making them is not the stores' work.
SavedGame& savedGame(int profile, int archive)
{
    static std::vector<SavedGame> games = [] {
        std::vector<SavedGame> all;
        for (int i = 0; i < profileCount * archiveCount; ++i)
            all.push_back(SavedGame::sample(i));
        return all;
    }();
    return games[profile * archiveCount + archive];
}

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

void writeWithFsync(const std::filesystem::path& path, const std::string& bytes)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    benchmark::DoNotOptimize(::write(fd, bytes.data(), bytes.size()));
    ::fsync(fd);
    ::close(fd);
}

std::string readBack(const std::filesystem::path& path)
{
    std::string bytes(std::filesystem::file_size(path), '\0');
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    benchmark::DoNotOptimize(::read(fd, bytes.data(), bytes.size()));
    ::close(fd);
    return bytes;
}

// The engine.

template <class Store>
void saveArchives(Store& store)
{
    for (std::uint32_t p = 0; p < store.getNumProfiles(); ++p)
    {
        store.switchToProfile(p);
        for (int a = 0; a < archiveCount; ++a)
            *store.getSaveArchive(archiveName(a), 1) % savedGame(static_cast<int>(p), a);
    }
}

template <class Store>
void fillStore(Store& store)
{
    for (int p = 0; p < profileCount; ++p)
        store.addProfile(profileName(p));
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
            *store.getLoadArchive(archiveName(a), 1) % game;
            loaded += game.counters.size() + game.journal.size();
        }
    }
    return loaded;
}

// The file a filled store writes.
template <class Store>
std::string storeFile(const char* fileName)
{
    BenchFolder folder;
    const auto path = folder / fileName;
    {
        Store store(path, 0);
        fillStore(store);
    }
    return readBack(path);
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

void BM_Engine_BinaryStoreSave(benchmark::State& state)
{
    storeSave<SerializerBinary>(state, "profiles.bin");
}

void BM_Engine_BinaryStoreLoad(benchmark::State& state)
{
    storeLoad<SerializerBinary>(state, "profiles.bin");
}

void BM_Engine_XmlStoreSave(benchmark::State& state)
{
    storeSave<SerializerXml>(state, "profiles.dat");
}

void BM_Engine_XmlStoreLoad(benchmark::State& state)
{
    storeLoad<SerializerXml>(state, "profiles.dat");
}

// The baselines.

void BM_Bare_BinaryStoreSave(benchmark::State& state)
{
    const std::string bytes = storeFile<SerializerBinary>("profiles.bin");
    BenchFolder folder;
    const auto path = folder / "plain.bin";
    for (auto _ : state)
        writeWithFsync(path, bytes);
    state.SetBytesProcessed(state.iterations() * bytes.size());
}

void BM_Bare_BinaryStoreLoad(benchmark::State& state)
{
    const std::string bytes = storeFile<SerializerBinary>("profiles.bin");
    BenchFolder folder;
    const auto path = folder / "plain.bin";
    writeWithFsync(path, bytes);
    for (auto _ : state)
        benchmark::DoNotOptimize(readBack(path));
    state.SetBytesProcessed(state.iterations() * bytes.size());
}

TiXmlElement* appendElement(TiXmlElement* parent, const char* name)
{
    return parent->LinkEndChild(new TiXmlElement(name))->ToElement();
}

void appendValue(TiXmlElement* parent, const char* type, const char* text)
{
    appendElement(parent, type)->SetAttribute("value", text);
}

// The document the XML store writes, built with TinyXML alone.
void buildDocument(TiXmlDocument& document)
{
    TiXmlElement* profiles = document.LinkEndChild(new TiXmlElement("profiles"))->ToElement();
    profiles->SetAttribute("current", profileName(profileCount - 1));
    for (int p = 0; p < profileCount; ++p)
    {
        TiXmlElement* profile = appendElement(profiles, "profile");
        profile->SetAttribute("name", profileName(p));
        for (int a = 0; a < archiveCount; ++a)
        {
            const SavedGame& game = savedGame(p, a);
            TiXmlElement* archive = appendElement(profile, "archive");
            archive->SetAttribute("version", 1);
            archive->SetAttribute("name", archiveName(a));
            TiXmlElement* object = appendElement(archive, "serializable");
            TiXmlElement* counters = appendElement(object, "serializable");
            char text[16];
            *std::to_chars(text, text + 15, static_cast<int>(game.counters.size())).ptr = '\0';
            appendValue(counters, "int", text);
            for (const std::int32_t counter : game.counters)
            {
                *std::to_chars(text, text + 15, counter).ptr = '\0';
                appendValue(counters, "int", text);
            }
            appendValue(object, "string", game.journal.c_str());
        }
    }
}

std::string printDocument(const TiXmlDocument& document)
{
    TiXmlPrinter printer;
    printer.SetStreamPrinting();
    document.Accept(&printer);
    return printer.Str();
}

std::int32_t intValue(const TiXmlElement* element)
{
    const char* text = element->Attribute("value");
    std::int32_t value = 0;
    std::from_chars(text, text + std::strlen(text), value);
    return value;
}

// Every archive of the parsed document read back into saved games.
std::size_t readDocument(const TiXmlDocument& document)
{
    std::size_t loaded = 0;
    const TiXmlElement* profiles = document.FirstChildElement("profiles");
    for (const TiXmlElement* profile = profiles->FirstChildElement("profile"); profile;
         profile = profile->NextSiblingElement("profile"))
    {
        for (const TiXmlElement* archive = profile->FirstChildElement("archive"); archive;
             archive = archive->NextSiblingElement("archive"))
        {
            SavedGame game;
            const TiXmlElement* object = archive->FirstChildElement("serializable");
            const TiXmlElement* counters = object->FirstChildElement("serializable");
            const TiXmlElement* value = counters->FirstChildElement("int");
            game.counters.reserve(static_cast<std::size_t>(intValue(value)));
            for (value = value->NextSiblingElement("int"); value; value = value->NextSiblingElement("int"))
                game.counters.push_back(intValue(value));
            game.journal = counters->NextSiblingElement("string")->Attribute("value");
            loaded += game.counters.size() + game.journal.size();
        }
    }
    return loaded;
}

void BM_Bare_XmlStoreSave(benchmark::State& state)
{
    BenchFolder folder;
    const auto path = folder / "plain.dat";
    {
        TiXmlDocument document;
        buildDocument(document);
        if (printDocument(document) != storeFile<SerializerXml>("profiles.dat"))
            state.SkipWithError("the baseline's document differs from the store's");
    }
    for (auto _ : state)
    {
        TiXmlDocument document;
        buildDocument(document);
        writeWithFsync(path, printDocument(document));
    }
    state.SetBytesProcessed(state.iterations() * std::filesystem::file_size(path));
}

void BM_Bare_XmlStoreLoad(benchmark::State& state)
{
    BenchFolder folder;
    const auto path = folder / "plain.dat";
    writeWithFsync(path, storeFile<SerializerXml>("profiles.dat"));
    for (auto _ : state)
    {
        TiXmlDocument document;
        document.Parse(readBack(path).c_str());
        benchmark::DoNotOptimize(readDocument(document));
    }
    state.SetBytesProcessed(state.iterations() * std::filesystem::file_size(path));
}

// Prints as the console does and keeps each benchmark's medians of real and
// CPU time per iteration.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    RatioReporter() : ConsoleReporter(::isatty(::fileno(stdout)) ? OO_Defaults : OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
        {
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            // Without repetitions the single run stands for the median.
            if (median || (run.run_type == Run::RT_Iteration && run.repetitions <= 1))
            {
                const double toSeconds = 1.0 / benchmark::GetTimeUnitMultiplier(run.time_unit);
                medians_[run.run_name.function_name] = {run.GetAdjustedRealTime() * toSeconds,
                                                        run.GetAdjustedCPUTime() * toSeconds};
            }
        }
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        for (const std::string store : {"BinaryStore", "XmlStore"})
        {
            const Times save = pair(store + "Save");
            const Times load = pair(store + "Load");
            std::string name = store == "BinaryStore" ? "binary_store" : "xml_store";
            printRatio(name + "_save", save);
            printRatio(name + "_load", load);
            printRatio(name + "_save_load", {save.engine + load.engine, save.bare + load.bare});
        }
        std::fflush(stdout);
    }

private:
    struct Medians
    {
        double wall = 0.0;
        double cpu = 0.0;

        Medians operator+(const Medians& other) const { return {wall + other.wall, cpu + other.cpu}; }
    };

    struct Times
    {
        Medians engine;
        Medians bare;
    };

    Times pair(const std::string& path) const
    {
        return {find("BM_Engine_" + path), find("BM_Bare_" + path)};
    }

    Medians find(const std::string& name) const
    {
        const auto found = medians_.find(name);
        return found == medians_.end() ? Medians() : found->second;
    }

    static void printRatio(const std::string& name, const Times& times)
    {
        if (times.engine.wall <= 0.0 || times.bare.wall <= 0.0 || times.bare.cpu <= 0.0)
            return;
        std::printf("ratio %s wall %.3f cpu %.3f (engine %.3f ms, bare %.3f ms)\n", name.c_str(),
                    times.engine.wall / times.bare.wall, times.engine.cpu / times.bare.cpu, times.engine.wall * 1e3,
                    times.bare.wall * 1e3);
    }

    std::map<std::string, Medians> medians_;
};
}

BENCHMARK(BM_Engine_BinaryStoreSave)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Bare_BinaryStoreSave)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Engine_BinaryStoreLoad)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Bare_BinaryStoreLoad)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Engine_XmlStoreSave)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Bare_XmlStoreSave)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Engine_XmlStoreLoad)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Bare_XmlStoreLoad)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    // glibc adapts when it gives freed memory back to the system to what was
    // freed before, so one benchmark's page faults would depend on which ran
    // before it. Fixed thresholds keep freed memory in the process for all.
    ::mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    ::mallopt(M_TRIM_THRESHOLD, 1024 * 1024 * 1024);
    // Interleaved repetitions by default; flags given on the command line
    // come later and win.
    std::vector<char*> arguments = {argv[0], const_cast<char*>("--benchmark_enable_random_interleaving=true"),
                                    const_cast<char*>("--benchmark_repetitions=9")};
    arguments.insert(arguments.end(), argv + 1, argv + argc);
    int count = static_cast<int>(arguments.size());
    benchmark::Initialize(&count, arguments.data());
    if (benchmark::ReportUnrecognizedArguments(count, arguments.data()))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
