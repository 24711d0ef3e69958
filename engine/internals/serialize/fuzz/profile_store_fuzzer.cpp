// Random bytes as a profiles file of either store, and as a tagged archive.
#include "engine/internals/logger/global_config.h"
#include "engine/internals/serialize/fuzz/mixed_values.h"
#include "engine/internals/serialize/serialize_archive_bin_vec_loading.h"
#include "engine/internals/serialize/serializer_binary.h"
#include "engine/internals/serialize/serializer_xml.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
// A fresh MixedValues is filled on each call, so nothing read from one archive reaches the next. A
// TiXmlExt::Exception is the expected end for damaged data and is swallowed; an exception of an
// unrelated type would pass through to the fuzzer.
void readArchive(SerializeArchive& arc)
{
    try
    {
        MixedValues values;
        arc % values;
    }
    catch (const TiXmlExt::Exception&)
    {
    }
}

void skipThrough(SerializeArchive& arc)
{
    try
    {
        // The bound is taken once, before the first skip. Over 40 raw tagged bytes it allows at
        // most 10 skips, and a throwing skip ends the loop sooner.
        for (std::uint64_t left = arc.maxValuesLeft(); left > 0; --left)
            arc.skip();
    }
    catch (const TiXmlExt::Exception&)
    {
    }
}

void exercise(Serializer& store)
{
    // The profile count comes from the input, so at most 8 profiles are visited to keep a run
    // short.
    for (std::uint32_t index = 0; index < store.getNumProfiles() && index < 8; ++index)
    {
        store.switchToProfile(index);
        for (const char* name : {"settings", "game"})
        {
            if (SerializeArchivePtr arc = store.getLoadArchive(name))
                readArchive(*arc);
            // The archive above has already been read from, so skipping asks the store for a new
            // one.
            if (SerializeArchivePtr arc = store.getLoadArchive(name))
                skipThrough(*arc);
        }
    }
}

// Where the stores live during the run; removed when the fuzzer exits.
class WorkFolder
{
public:
    WorkFolder()
    {
        // Memory-backed when there is one, since a store with a profile to switch to flushes as it closes.
        const std::filesystem::path base = std::filesystem::is_directory("/dev/shm")
                                               ? std::filesystem::path("/dev/shm")
                                               : std::filesystem::temp_directory_path();
        // The process id keeps fuzzers running side by side out of each other's files.
        path_ = base / ("orb_fuzz_profile_store_" + std::to_string(::getpid()));
        std::filesystem::create_directories(path_);
    }
    ~WorkFolder()
    {
        std::error_code ignored;
        // The error_code overload reports failure without throwing, which a destructor must not
        // do.
        std::filesystem::remove_all(path_, ignored);
    }
    std::filesystem::path operator/(const char* name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

void writeFile(const std::filesystem::path& path, const std::uint8_t* data, std::size_t size)
{
    // Truncating drops the previous input's bytes; the stream closes on return, before a store
    // opens the path.
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool logging = [] {
        GlobalConfig::initialize(false, false);
        return true;
    }();
    static const WorkFolder folder;
    (void)logging;

    const auto binPath = folder / "profiles.bin";
    writeFile(binPath, data, size);
    {
        // The block destroys this store before the next one is tried, so its closing work is
        // exercised too.
        SerializerBinary store(binPath, 0);
        exercise(store);
    }

    const auto datPath = folder / "profiles.dat";
    writeFile(datPath, data, size);
    {
        SerializerXml store(datPath, 0);
        exercise(store);
    }

    SerializeArchiveBinVecLoading archive(data, size);
    readArchive(archive);
    SerializeArchiveBinVecLoading again(data, size);
    skipThrough(again);
    return 0;
}
