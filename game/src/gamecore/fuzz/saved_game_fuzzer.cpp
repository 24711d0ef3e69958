// Random bytes as a saved game: the product model's record (in either
// archive form: the base's record with the journal and its maps, the
// switches, the ether hunt, the drifting round and Velto's messages) and a location's archive, then a few frames in
// the hunt's symbol location, saved to a profile store and loaded into a
// fresh model whose locations are not loaded yet, which steps too. The
// location's bytes are also read as the looped sounds, which must come back
// from the store as saved, and as a location's archive in a store, taken as
// the location loads.
#include "game/src/fsm/journal_mode_type.h"
#include "game/src/fsm/looped_sounds_record.h"
#include "game/src/gamecore/fuzz/game_fuzz_setup.h"
#include "game/src/gamecore/fuzz/saved_game_fuzz_game.h"
#include "game/src/gamecore/location_base.h"

#include "engine/internals/serialize/serialize_archive.h"
#include "engine/internals/serialize/serialize_archive_bin_vec_loading.h"
#include "engine/internals/serialize/serialize_archive_xml_loading.h"
#include "engine/internals/serialize/serializer_binary.h"
#include "game/src/spec/ether/gamecore/ether.h"
#include "game/src/spec/ether/gamecore/ether_hob.h"
#include "game/src/spec/gamecore/spec_model.h"
#include "game/src/spec/journal/gamecore/journal.h"
#include "engine/internals/tinyxml_ext/tinyxml_ext.h"
#include "engine/internals/tinyxml_ext/tinyxml_ext_exceptions.h"

#include <tinyxml.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>
#include <unistd.h>

namespace
{
// The profile store is a real file: memory-backed where /dev/shm exists,
// removed when the fuzzer exits.
class StoreFolder
{
public:
    StoreFolder()
        : path_((std::filesystem::is_directory("/dev/shm") ? std::filesystem::path("/dev/shm")
                                                           : std::filesystem::temp_directory_path()) /
                ("orb_fuzz_saved_game_" + std::to_string(::getpid())))
    {
        std::filesystem::create_directories(path_);
    }
    ~StoreFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    StoreFolder(const StoreFolder&) = delete;
    StoreFolder& operator=(const StoreFolder&) = delete;

    std::filesystem::path file(const char* name = "profiles.bin") const { return path_ / name; }

private:
    std::filesystem::path path_;
};

const StoreFolder& setUp()
{
    FuzzSupport::setUpGameSystems();
    static const FuzzSupport::MemoryMount game(FuzzSupport::savedGameFiles(), "/fuzz");
    static const FuzzSupport::MemoryMount ether(FuzzSupport::savedGameEtherFiles(), "/scenes/ether_world");
    static const FuzzSupport::MemoryMount maps(FuzzSupport::savedGameMapFiles(), "/maps");
    static const StoreFolder folder;
    return folder;
}

bool inUnitRange(float value)
{
    return value >= 0.0f && value <= 1.0f;
}

// A record read whole is fitted to the configuration: nothing the rounds
// index by is out of range, no progress or fade outside 0..1.
void trapUnlessFitted(Gamecore::SpecModel& model)
{
    Gamecore::Ether& ether = model.getEther();
    const Gamecore::EtherConfig& cfg = ether.getConfig();
    if (ether.getThreadFoundCounts().size() != cfg.numThreads_)
        __builtin_trap();
    for (const std::uint32_t count : ether.getThreadFoundCounts())
        if (count > cfg.symbolsPerThread())
            __builtin_trap();
    const std::vector<Gamecore::EtherSymbol>& symbols = ether.getSymbols();
    for (std::size_t index = 0; index < symbols.size(); ++index)
        if (symbols[index].id_ != index ||
            (symbols[index].animProgress_ && !inUnitRange(*symbols[index].animProgress_)) ||
            !inUnitRange(symbols[index].foundFade_))
            __builtin_trap();
    if (ether.getActiveSymbolId() && *ether.getActiveSymbolId() >= symbols.size())
        __builtin_trap();

    const Gamecore::EtherHob& round = model.getEtherHob();
    if (round.getNumSearchableObjects() > round.getObjects().size())
        __builtin_trap();
    for (const std::unique_ptr<Gamecore::EtherHobObjectBase>& object : round.getObjects())
        if ((object->animProgress_ && !inUnitRange(*object->animProgress_)) || !std::isfinite(object->z_) ||
            !std::isfinite(object->speed_))
            __builtin_trap();
}

bool onAMap(Gamecore::Journal& journal, const Gamecore::Journal::MapMarkerDef& marker)
{
    return marker.mapId_ >= 0 && marker.mapId_ < Gamecore::mapCount &&
           journal.getMap(marker.mapId_).getConfig().findMarker(marker.markerName_);
}

bool withinList(unsigned index, std::size_t size)
{
    return size == 0 ? index == 0 : index < size;
}

// Whatever was read, also when the read stopped at damage: every entry names
// a marker of a map, the mode and the indexes are in range, and the journal's
// own lookups throw nothing.
void trapUnlessJournalFitted(Gamecore::SpecModel& model)
{
    auto& journal = dynamic_cast<Gamecore::Journal&>(model.getJournal());
    if (journal.getCurrentMode() < JMT_Map || journal.getCurrentMode() > JMT_Story ||
        !withinList(journal.getCurrentGoalIndex(), journal.getCurrentChapterGoals().size()) ||
        !withinList(journal.getCurrentStoryIndex(), journal.getStoryline().size()))
        __builtin_trap();
    for (const Gamecore::Journal::MapMarkerDef& marker : journal.getNewGoals())
        if (!onAMap(journal, marker))
            __builtin_trap();
    for (const auto* list : {&journal.getStoryline(), &journal.getCurrentChapterGoals(), &journal.getUnreadMarkers()})
        for (const Gamecore::Journal::MapMarkerDef& marker : *list)
            if (!onAMap(journal, marker))
                __builtin_trap();
    for (int id = 0; id < Gamecore::mapCount; ++id)
    {
        const Gamecore::Map& map = journal.getMap(id);
        for (const std::string& name : map.getKnownLocations())
            if (!map.getConfig().findLocation(name))
                __builtin_trap();
        for (const std::string& name : map.getActiveMarkers())
            if (!map.getConfig().findMarker(name))
                __builtin_trap();
    }
    try
    {
        journal.hasUnreadGoals();
        int mapId = 0;
        std::string name;
        journal.getFirstUnreadStory(mapId, name);
        journal.refreshCurrentGoalIndex(true);
        if (!journal.getNewGoals().empty())
            journal.getMap(journal.getNewGoals().front().mapId_)
                .getConfig()
                .getMarkerChecked(journal.getNewGoals().front().markerName_);
    }
    catch (const std::exception&)
    {
        __builtin_trap();
    }
}

void readRecord(Gamecore::SpecModel& model, const std::uint8_t* data, std::size_t size)
{
    try
    {
        SerializeArchiveBinVecLoading binary(data, size);
        binary % model;
        trapUnlessFitted(model);
    }
    catch (const TiXmlExt::Exception&)
    {
    }
    trapUnlessJournalFitted(model);
    TiXmlDocument document;
    TiXmlExt::parseDocument(document, std::string_view(reinterpret_cast<const char*>(data), size));
    if (TiXmlElement* root = document.RootElement())
    {
        try
        {
            SerializeArchiveXmlLoading xml(root);
            xml % model;
            trapUnlessFitted(model);
        }
        catch (const TiXmlExt::Exception&)
        {
        }
        trapUnlessJournalFitted(model);
    }
}

// A few frames of the ether with the symbol location current, whatever the
// record named; as the model steps it, which the fuzzer never starts.
void stepInSymbolLocation(Gamecore::SpecModel& model)
{
    const std::string current = model.getCurrentLocationName();
    model.setCurrentLocationName("a");
    for (const float dt : {0.0f, 0.016f, 0.5f, 3.0f})
    {
        model.getEther().update(dt);
        model.getEtherHob().update(dt);
    }
    model.setCurrentLocationName(current);
}

bool sameSounds(const std::vector<LoopedSoundsRecord::Sound>& a, const std::vector<LoopedSoundsRecord::Sound>& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].name != b[i].name || a[i].file != b[i].file)
            return false;
    return true;
}

void appendWord(std::string& bytes, std::uint32_t word)
{
    bytes.append(reinterpret_cast<const char*>(&word), sizeof(word));
}

void appendString(std::string& bytes, const std::string& text)
{
    appendWord(bytes, static_cast<std::uint32_t>(text.size()));
    bytes += text;
}

// A binary profiles file whose one profile holds the bytes as location b's archive.
void writeStoreWithLocationArchive(const std::filesystem::path& path, const std::uint8_t* data, std::size_t size)
{
    std::string bytes;
    appendString(bytes, "player");
    appendWord(bytes, 1);
    appendString(bytes, "player");
    appendWord(bytes, 1);
    appendString(bytes, "b");
    appendWord(bytes, static_cast<std::uint32_t>(Gamecore::LocationBase::archiveVersion));
    appendWord(bytes, static_cast<std::uint32_t>(size));
    bytes.append(reinterpret_cast<const char*>(data), size);
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), std::streamsize(bytes.size()));
}

// As a continued game's loading takes it: an archive that does not read marks
// the saved game damaged and leaves the location unloaded, to load afresh
// without it.
void loadStoredLocationArchive(const std::filesystem::path& path, const std::uint8_t* data, std::size_t size)
{
    writeStoreWithLocationArchive(path, data, size);
    SerializerBinary store(path, 0);
    Gamecore::SpecModel model("/fuzz", 0);
    model.loadLocationArchives(store);
    if (model.getLocation("b"))
        return;
    const Gamecore::LocationBase* location = model.findLocation("b");
    if (!model.isSavedArchiveDamaged() || !location || location->isLoaded() || !model.getLocation("b"))
        __builtin_trap();
}

void roundTripLoopedSounds(Serializer& store, const std::uint8_t* data, std::size_t size)
{
    LoopedSoundsRecord sounds;
    try
    {
        SerializeArchiveBinVecLoading arc(data, size);
        sounds.serialize(arc);
    }
    catch (const TiXmlExt::Exception&)
    {
        return;
    }
    sounds.serialize(*store.getSaveArchive("looped_sounds", 0));
    LoopedSoundsRecord restored;
    SerializeArchivePtr arc = store.getLoadArchive("looped_sounds");
    if (!arc)
        __builtin_trap();
    restored.serialize(*arc);
    if (!sameSounds(sounds.effects, restored.effects) || !sameSounds(sounds.environment, restored.environment))
        __builtin_trap();
}
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const StoreFolder& folder = setUp();
    if (size == 0)
        return 0;
    // The first byte splits the rest into the record and the location archive.
    const std::size_t recordSize = (size - 1) * data[0] / 255;
    const std::uint8_t* const record = data + 1;
    const std::uint8_t* const locationArchive = record + recordSize;
    const std::size_t locationSize = size - 1 - recordSize;

    const std::filesystem::path storePath = folder.file();
    std::filesystem::remove(storePath);
    {
        SerializerBinary store(storePath, 0);
        store.switchToProfile(*store.addProfile("player"));
        {
            Gamecore::SpecModel model("/fuzz", 0);
            readRecord(model, record, recordSize);
            if (Gamecore::LocationBase* location = model.getLocation("a"))
            {
                try
                {
                    SerializeArchiveBinVecLoading arc(locationArchive, locationSize);
                    location->serialize(arc);
                }
                catch (const TiXmlExt::Exception&)
                {
                }
            }
            model.getLocation("b");
            stepInSymbolLocation(model);
            try
            {
                *store.getSaveArchive("game", 1) % model;
            }
            catch (const TiXmlExt::Exception&)
            {
            }
            model.saveLocations(store);
        }
        roundTripLoopedSounds(store, locationArchive, locationSize);
        Gamecore::SpecModel restored("/fuzz", 0);
        if (SerializeArchivePtr game = store.getLoadArchive("game"))
        {
            try
            {
                *game % restored;
                trapUnlessFitted(restored);
            }
            catch (const TiXmlExt::Exception&)
            {
            }
            trapUnlessJournalFitted(restored);
        }
        restored.loadLocationArchives(store);
        restored.getLocation("b");
        restored.getLocation("a");
        stepInSymbolLocation(restored);
        restored.deleteLocationArchives(store);
    }
    loadStoredLocationArchive(folder.file("stored.bin"), locationArchive, locationSize);
    return 0;
}
