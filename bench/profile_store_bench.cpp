// Saving and loading a profile store of 10 profiles with 50 archives of about
// 10 KB each, beside a baseline doing the same work without the engine:
//   - binary: the games encoded by hand in the tagged binary form the store
//     writes, framed as its file (the bytes are checked to be the store's),
//     and written the way the store writes (a fresh temporary file synced,
//     renamed over the file, the folder synced); loading reads the file,
//     indexes its profiles and archives by name, finds each archive by name
//     and decodes it with every tag, length and bound checked.
//   - XML: the same document built, printed and written the same way by bare
//     TinyXML, then read back and parsed by it, every value converted.
// A save_load iteration saves every archive and then loads them all from a
// store opened anew, as a game that saves and is started again does.
//
// BM_Engine_<path> is the engine, BM_Bare_<path> its baseline. Repetitions
// run interleaved in random order (9 of each unless the command line says
// otherwise), with freed memory kept in the process (see main); the last
// lines give the ratios of the medians: "ratio <path> wall <wall> cpu <cpu>".
#include "bench/baseline_ratio.h"
#include "engine/internals/logger/global_config.h"
#include "engine/internals/serialize/serialize_containers.h"
#include "engine/internals/serialize/serializer_binary.h"
#include "engine/internals/serialize/serializer_xml.h"

#include <benchmark/benchmark.h>
#include <tinyxml.h>

#include <fcntl.h>
#include <malloc.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <span>
#include <stdexcept>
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
        game.journal.assign(std::size_t(6) * 1024, static_cast<char>('a' + seed % 26));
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
        all.reserve(archiveCount);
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
        all.reserve(std::size_t(profileCount) * archiveCount);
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

// Files as the stores read and write them.

struct FileBytes
{
    std::unique_ptr<std::uint8_t[]> bytes;
    std::size_t size;

    std::span<const std::uint8_t> content() const { return {bytes.get(), size}; }
};

// The whole file, read as the stores read it: opened, its size asked, read
// into a buffer of that size, not cleared first, with the zero bytes after
// it asked for.
FileBytes readFile(const std::filesystem::path& path, std::size_t zeroPadding = 0)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat status;
    ::fstat(fd, &status);
    const auto size = static_cast<std::size_t>(status.st_size);
    auto bytes = std::make_unique_for_overwrite<std::uint8_t[]>(size + zeroPadding);
    std::memset(bytes.get() + size, 0, zeroPadding);
    benchmark::DoNotOptimize(::read(fd, bytes.get(), size));
    ::close(fd);
    return {std::move(bytes), size};
}

// Replaced as the stores replace their file: a fresh temporary file written
// and synced, renamed over the file, and the folder synced.
void replaceFile(const std::filesystem::path& path, std::span<const std::uint8_t> bytes)
{
    const std::string temporary = path.string() + ".tmp";
    ::unlink(temporary.c_str());
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    benchmark::DoNotOptimize(::write(fd, bytes.data(), bytes.size()));
    ::fsync(fd);
    ::close(fd);
    ::rename(temporary.c_str(), path.c_str());
    const int folder = ::open(path.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ::fsync(folder);
    ::close(folder);
}

std::span<const std::uint8_t> bytesOf(const std::string& text)
{
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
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
std::vector<std::uint8_t> storeFile(const char* fileName)
{
    BenchFolder folder;
    const auto path = folder / fileName;
    {
        Store store(path, 0);
        fillStore(store);
    }
    const FileBytes file = readFile(path);
    return {file.content().begin(), file.content().end()};
}

// Opens the store anew and loads every archive. Closing flushes, which is
// not part of loading.
template <class Store>
void openAndLoad(benchmark::State& state, const std::filesystem::path& path)
{
    auto store = std::make_unique<Store>(path, 0);
    benchmark::DoNotOptimize(loadStore(*store));
    state.PauseTiming();
    store.reset();
    state.ResumeTiming();
}

// Saving every archive again into a store that is already open, as the game
// does, and flushing it; with load, then loading them all from the file.
template <class Store>
void storeSave(benchmark::State& state, const char* fileName, bool load)
{
    BenchFolder folder;
    const auto path = folder / fileName;
    Store store(path, 0);
    fillStore(store);
    for (auto _ : state)
    {
        saveArchives(store);
        store.flush();
        if (load)
            openAndLoad<Store>(state, path);
    }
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
        openAndLoad<Store>(state, path);
}

void BM_Engine_binary_store_save(benchmark::State& state)
{
    storeSave<SerializerBinary>(state, "profiles.bin", false);
}

void BM_Engine_binary_store_load(benchmark::State& state)
{
    storeLoad<SerializerBinary>(state, "profiles.bin");
}

void BM_Engine_binary_store_save_load(benchmark::State& state)
{
    storeSave<SerializerBinary>(state, "profiles.bin", true);
}

void BM_Engine_xml_store_save_load(benchmark::State& state)
{
    storeSave<SerializerXml>(state, "profiles.dat", true);
}

// The binary baseline: the file of the binary store, made and read by hand.

// Type tags of the tagged binary form, as the binary store writes them.
constexpr std::uint32_t kInt32Tag = 7;
constexpr std::uint32_t kStringTag = 12;
constexpr std::uint32_t kObjectTag = 15;

// Writes into a buffer kept from one file to the next, so that it grows only
// for the first.
class BinaryWriter
{
public:
    explicit BinaryWriter(std::vector<std::uint8_t>& buffer) : buffer_(buffer) {}

    template <class T>
    void value(T v)
    {
        std::memcpy(room(sizeof(T)), &v, sizeof(T));
    }
    void text(const std::string& v)
    {
        value(static_cast<std::uint32_t>(v.size()));
        std::memcpy(room(v.size()), v.data(), v.size());
    }
    // An object: its tag and a length, set once it ends.
    std::size_t beginObject()
    {
        value(kObjectTag);
        value(std::uint32_t(0));
        return used_;
    }
    void endObject(std::size_t start) { patch(start - sizeof(std::uint32_t), used_ - start); }
    std::size_t size() const { return used_; }
    void patch(std::size_t at, std::size_t length)
    {
        const auto v = static_cast<std::uint32_t>(length);
        std::memcpy(buffer_.data() + at, &v, sizeof(v));
    }
    std::span<const std::uint8_t> written() const { return {buffer_.data(), used_}; }

private:
    std::uint8_t* room(std::size_t count)
    {
        if (used_ + count > buffer_.size())
            buffer_.resize(std::max(2 * buffer_.size(), used_ + count));
        std::uint8_t* at = buffer_.data() + used_;
        used_ += count;
        return at;
    }

    std::vector<std::uint8_t>& buffer_;
    std::size_t used_ = 0;
};

// The saved game as the store's archive holds it: the game an object of the
// counters (an object of their count and values) and the journal.
void writeGame(BinaryWriter& out, const SavedGame& game)
{
    const std::size_t whole = out.beginObject();
    const std::size_t counters = out.beginObject();
    out.value(kInt32Tag);
    out.value(static_cast<std::int32_t>(game.counters.size()));
    for (const std::int32_t counter : game.counters)
    {
        out.value(kInt32Tag);
        out.value(counter);
    }
    out.endObject(counters);
    out.value(kStringTag);
    out.text(game.journal);
    out.endObject(whole);
}

// The profiles file: the current profile's name, then each profile's name
// and archives, each archive its name, version, size and payload.
std::span<const std::uint8_t> writeBinaryFile(std::vector<std::uint8_t>& buffer)
{
    BinaryWriter out(buffer);
    out.text(profileName(profileCount - 1));
    out.value(std::uint32_t(profileCount));
    for (int p = 0; p < profileCount; ++p)
    {
        out.text(profileName(p));
        out.value(std::uint32_t(archiveCount));
        for (int a = 0; a < archiveCount; ++a)
        {
            out.text(archiveName(a));
            out.value(std::int32_t(1));
            const std::size_t sizeAt = out.size();
            out.value(std::uint32_t(0));
            writeGame(out, savedGame(p, a));
            out.patch(sizeAt, out.size() - sizeAt - sizeof(std::uint32_t));
        }
    }
    return out.written();
}

// Reads with every read checked against the end.
class BinaryReader
{
public:
    explicit BinaryReader(std::span<const std::uint8_t> bytes) : at_(bytes.data()), end_(bytes.data() + bytes.size()) {}

    template <class T>
    T value()
    {
        T v;
        std::memcpy(&v, take(sizeof(T)), sizeof(T));
        return v;
    }
    std::span<const std::uint8_t> bytes(std::size_t count) { return {take(count), count}; }
    std::string text()
    {
        const auto count = value<std::uint32_t>();
        return std::string(reinterpret_cast<const char*>(take(count)), count);
    }
    void expect(std::uint32_t tag)
    {
        if (value<std::uint32_t>() != tag)
            throw std::runtime_error("unexpected tag");
    }
    std::size_t left() const { return static_cast<std::size_t>(end_ - at_); }
    const std::uint8_t* at() const { return at_; }

private:
    const std::uint8_t* take(std::size_t count)
    {
        if (count > left())
            throw std::runtime_error("past the end");
        const std::uint8_t* start = at_;
        at_ += count;
        return start;
    }

    const std::uint8_t* at_;
    const std::uint8_t* end_;
};

// An object's length, checked when it ends.
class ObjectScope
{
public:
    explicit ObjectScope(BinaryReader& in) : in_(in)
    {
        in.expect(kObjectTag);
        const auto length = in.value<std::uint32_t>();
        if (length > in.left())
            throw std::runtime_error("object past the end");
        end_ = in.at() + length;
    }
    void close() const
    {
        if (in_.at() != end_)
            throw std::runtime_error("object of another length");
    }

private:
    BinaryReader& in_;
    const std::uint8_t* end_;
};

SavedGame readGame(std::span<const std::uint8_t> payload)
{
    BinaryReader in(payload);
    SavedGame game;
    const ObjectScope whole(in);
    const ObjectScope counters(in);
    in.expect(kInt32Tag);
    const auto count = in.value<std::int32_t>();
    constexpr std::size_t stride = 2 * sizeof(std::int32_t);
    if (count < 0 || static_cast<std::size_t>(count) > in.left() / stride)
        throw std::runtime_error("too many counters");
    // Each a tag and the value, all of them known to lie in the payload.
    game.counters.resize(static_cast<std::size_t>(count));
    const std::uint8_t* stored = in.bytes(game.counters.size() * stride).data();
    for (std::int32_t& counter : game.counters)
    {
        std::uint32_t tag;
        std::memcpy(&tag, stored, sizeof(tag));
        std::memcpy(&counter, stored + sizeof(tag), sizeof(counter));
        if (tag != kInt32Tag)
            throw std::runtime_error("unexpected tag");
        stored += stride;
    }
    counters.close();
    in.expect(kStringTag);
    game.journal = in.text();
    whole.close();
    return game;
}

struct BareArchive
{
    std::string name;
    std::int32_t version;
    std::span<const std::uint8_t> payload;
};

struct BareProfile
{
    std::string name;
    std::vector<BareArchive> archives;
};

// The profiles and archives of the file, each archive's payload left in it.
std::vector<BareProfile> indexBinaryFile(std::span<const std::uint8_t> bytes)
{
    BinaryReader in(bytes);
    in.text(); // the current profile
    std::vector<BareProfile> profiles(in.value<std::uint32_t>());
    for (BareProfile& profile : profiles)
    {
        profile.name = in.text();
        profile.archives.resize(in.value<std::uint32_t>());
        for (BareArchive& archive : profile.archives)
        {
            archive.name = in.text();
            archive.version = in.value<std::int32_t>();
            archive.payload = in.bytes(in.value<std::uint32_t>());
        }
    }
    return profiles;
}

std::size_t readBinaryFile(const std::filesystem::path& path)
{
    const FileBytes file = readFile(path);
    std::size_t loaded = 0;
    for (const BareProfile& profile : indexBinaryFile(file.content()))
        for (int a = 0; a < archiveCount; ++a)
        {
            const auto archive = std::find_if(profile.archives.begin(), profile.archives.end(),
                                              [&](const BareArchive& each) { return each.name == archiveName(a); });
            const SavedGame game = readGame(archive->payload);
            loaded += game.counters.size() + game.journal.size();
        }
    return loaded;
}

void bareBinarySave(benchmark::State& state, bool load)
{
    BenchFolder folder;
    const auto path = folder / "plain.bin";
    std::vector<std::uint8_t> buffer;
    if (!std::ranges::equal(writeBinaryFile(buffer), storeFile<SerializerBinary>("profiles.bin")))
        state.SkipWithError("the baseline's file differs from the store's");
    for (auto _ : state)
    {
        replaceFile(path, writeBinaryFile(buffer));
        if (load)
            benchmark::DoNotOptimize(readBinaryFile(path));
    }
}

void BM_Bare_binary_store_save(benchmark::State& state)
{
    bareBinarySave(state, false);
}

void BM_Bare_binary_store_load(benchmark::State& state)
{
    BenchFolder folder;
    const auto path = folder / "plain.bin";
    const std::vector<std::uint8_t> bytes = storeFile<SerializerBinary>("profiles.bin");
    replaceFile(path, bytes);
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(readBinaryFile(path));
        state.PauseTiming();
        replaceFile(path, bytes);
        state.ResumeTiming();
    }
}

void BM_Bare_binary_store_save_load(benchmark::State& state)
{
    bareBinarySave(state, true);
}

// The XML baseline: the store's document, built and read by bare TinyXML.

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

void BM_Bare_xml_store_save_load(benchmark::State& state)
{
    BenchFolder folder;
    const auto path = folder / "plain.dat";
    {
        TiXmlDocument document;
        buildDocument(document);
        if (!std::ranges::equal(bytesOf(printDocument(document)), storeFile<SerializerXml>("profiles.dat")))
            state.SkipWithError("the baseline's document differs from the store's");
    }
    for (auto _ : state)
    {
        {
            TiXmlDocument document;
            buildDocument(document);
            replaceFile(path, bytesOf(printDocument(document)));
        }
        const FileBytes file = readFile(path, 1);
        TiXmlDocument document;
        document.Parse(reinterpret_cast<const char*>(file.bytes.get()));
        benchmark::DoNotOptimize(readDocument(document));
    }
}
}

BENCHMARK(BM_Engine_binary_store_save)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Bare_binary_store_save)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Engine_binary_store_load)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Bare_binary_store_load)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Engine_binary_store_save_load)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Bare_binary_store_save_load)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Engine_xml_store_save_load)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Bare_xml_store_save_load)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    // glibc adapts when it gives freed memory back to the system to what was
    // freed before, so one benchmark's page faults would depend on which ran
    // before it. Fixed thresholds keep freed memory in the process for all.
    ::mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    ::mallopt(M_TRIM_THRESHOLD, 1024 * 1024 * 1024);
    const std::vector<BaselineRatio::Pair> pairs = {
        {"binary_store_save", "BM_Engine_binary_store_save", "BM_Bare_binary_store_save"},
        {"binary_store_load", "BM_Engine_binary_store_load", "BM_Bare_binary_store_load"},
        {"binary_store_save_load", "BM_Engine_binary_store_save_load", "BM_Bare_binary_store_save_load"},
        {"xml_store_save_load", "BM_Engine_xml_store_save_load", "BM_Bare_xml_store_save_load"},
    };
    return BaselineRatio::runInterleaved(argc, argv, pairs, 9);
}
