/*
 * Runs arbitrary bytes through the configuration and saved-record readers of the mini-games to
 * provoke crashes; the answers of the models are dropped, and the explicit aborts guard only the
 * setup. One game model is made on first use and kept for the whole run, and the records path adds
 * to it a single location with a section for each sample mini-game. Both paths end by saving and
 * loading that save again outside the try block, so an exception raised by the program's own
 * record is not swallowed.
 */
#include "game/src/spec/minigames/fuzz/minigame_config_fuzz.h"

#include "game/src/spec/minigames/tests/shipped_minigames.h"

#include "game/src/gamecore/location_base.h"
#include "game/src/gamecore/minigame.h"
#include "game/src/gamecore/model.h"
#include "game/src/gamecore/puzzle_config.h"
#include "game/src/gamecore/puzzle_desc_base.h"
#include "game/src/gamecore/puzzle_model.h"
#include "game/src/gamecore/tests/test_model.h"

#include "engine/internals/logger/global_config.h"
#include "engine/externals/rs/resource_system.h"
#include "engine/internals/serialize/serialize_archive_bin_vec_loading.h"
#include "engine/internals/serialize/serialize_archive_bin_vec_saving.h"
#include "engine/internals/tinyxml_ext/tinyxml_ext_exceptions.h"

#include <physfs.h>
#include <tinyxml.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace MinigameFuzz
{
namespace
{
// A plain array, so that it outlives the exit handler.
char folder[] = "/tmp/fuzz_minigame_config_XXXXXX";

const std::string recordsLocationPath = "/fuzz/records.loc";

// The location of exerciseRecords, its sections' models in the table's order.
struct RecordsLocation
{
    Gamecore::LocationBase* location = nullptr;
    std::vector<Gamecore::PuzzleModel*> models;
};

// Built on the first call and never freed, since the same location and models serve every later
// input.
RecordsLocation& recordsLocation()
{
    static RecordsLocation* built = [] {
        // Comes first because it starts PhysFS, which the mount below needs.
        Gamecore::Model& game = gameModel();
        // Appended to the search path, so the temporary folder, mounted earlier, is searched
        // before the sample data.
        if (!PHYSFS_mount(ORB_SAMPLE_DATA_DIR, nullptr, 1))
            std::abort();
        auto* records = new RecordsLocation;
        records->location = &game.addLocation(std::make_unique<Gamecore::LocationBase>(recordsLocationPath, game));
        for (const MinigameSample::ShippedMinigame& shipped : MinigameSample::shippedMinigames)
        {
            const Gamecore::PuzzleDescBase* desc = Gamecore::PuzzleDescBase::find(shipped.registryName);
            if (!desc)
                std::abort();
            // Makes in memory the element a location file would hold: a minigame with a config
            // child whose src names the shipped file. InsertEndChild stores a copy, so config can
            // be a local.
            TiXmlElement element("minigame");
            TiXmlElement config("config");
            config.SetAttribute("src", std::string("/minigames/") + shipped.file);
            element.InsertEndChild(config);
            auto section = std::make_unique<Gamecore::Sections::Minigame>(
                element, *records->location, shipped.registryName, recordsLocationPath, *desc, game);
            // The fuzzer reads records under whole configurations only.
            if (!section->getModel().getConfig().isLoaded())
                std::abort();
            // The address is taken before the move below leaves section null; moving the pointer
            // does not move the section it owns, so the model stays where it is.
            records->models.push_back(&section->getModel());
            records->location->addSection(std::move(section));
        }
        records->location->setLoaded(true);
        return records;
    }();
    return *built;
}
}

Gamecore::Model& gameModel()
{
    static GamecoreTest::TestModel* game = [] {
        GlobalConfig::initialize(false, false);
        PHYSFS_init(nullptr);
        // mkdtemp replaces the Xs in the array itself, so from here on folder holds the real name,
        // which the exit handler below reads without a capture.
        if (!mkdtemp(folder) || !PHYSFS_mount(folder, "/", 0))
            std::abort();
        std::atexit([] { std::filesystem::remove_all(folder); });
        const std::filesystem::path prelude = std::filesystem::path(folder) / "script_templates/stdafx.lua";
        std::filesystem::create_directories(prelude.parent_path());
        std::ofstream(prelude) << "function helper() end\n";
        Rs::ResourceSystem::initialize(0);
        return new GamecoreTest::TestModel();
    }();
    return game->model;
}

void exercise(Gamecore::PuzzleModel& model, std::string_view bytes)
{
    model.getConfig().loadConfigFromText(bytes, configPath, true);
    // Refusing a damaged record is a normal outcome, and the run goes on with the model in
    // whatever state the read left it. Any other type of exception escapes and ends the run.
    try
    {
        SerializeArchiveBinVecLoading record(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
        record % model;
    }
    catch (const TiXmlExt::Exception&)
    {
    }
    model.isSolved();
    model.skip();
    model.isSolved();
    model.reset();
    SerializeUtils::Bytes saved;
    std::uint32_t used = 0;
    {
        // The block ends the archive before its buffer is read back. The record's length is used,
        // which need not be the size of the buffer.
        SerializeArchiveBinVecSaving arc(saved, 1024, used);
        arc % model;
    }
    SerializeArchiveBinVecLoading again(saved.data(), used);
    again % model;
}

void exerciseRecords(std::string_view bytes)
{
    RecordsLocation& records = recordsLocation();
    try
    {
        SerializeArchiveBinVecLoading archive(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
        records.location->serialize(archive);
    }
    catch (const TiXmlExt::Exception&)
    {
    }
    // Done whether or not the read above threw, so models filled from only part of an archive are
    // tested and skipped as well.
    for (Gamecore::PuzzleModel* model : records.models)
    {
        model->isSolved();
        model->skip();
        model->isSolved();
    }
    SerializeUtils::Bytes saved;
    std::uint32_t used = 0;
    {
        SerializeArchiveBinVecSaving arc(saved, 1024, used);
        records.location->serialize(arc);
    }
    SerializeArchiveBinVecLoading again(saved.data(), used);
    records.location->serialize(again);
    // The models are shared by all inputs, so each is reset before the next one arrives.
    for (Gamecore::PuzzleModel* model : records.models)
        model->reset();
}
}
