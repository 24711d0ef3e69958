#include "gamecore/tests/test_model.h"
#include "spec/minigames/10_jigsaw/gamecore/gamecore_pz10.h"

#include "logger/global_config.h"
#include "rs/resource_system.h"
#include "serialize/serialize_archive_bin_vec_loading.h"
#include "serialize/serialize_archive_bin_vec_saving.h"
#include "serialize/serialize_archive_xml_loading.h"
#include "serialize/serialize_archive_xml_saving.h"
#include "serialize/serialize_utils.h"
#include "tinyxml_ext/tinyxml_ext_exceptions.h"

#include <physfs.h>
#include <tinyxml.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

using Gamecore::Puzzles::Jigsaw::Model;

namespace
{
const std::string configPath = "/fuzz/config.xml";

// An empty folder mounted at the root. A plain array, so that it outlives
// the exit handler.
char folder[] = "/tmp/fuzz_pz10_config_XXXXXX";

// The jigsaw, whose configuration file is missing: each input is read over
// what the last one left.
Model& jigsaw()
{
    static GamecoreTest::TestModel* game = [] {
        GlobalConfig::initialize(false, false);
        PHYSFS_init(nullptr);
        if (!mkdtemp(folder) || !PHYSFS_mount(folder, "/", 0))
            std::abort();
        std::atexit([] { std::filesystem::remove_all(folder); });
        Rs::ResourceSystem::initialize(0);
        return new GamecoreTest::TestModel();
    }();
    static Model* model = new Model(game->model, configPath);
    return *model;
}

// What a record that does not fit the configuration gets.
void resetUnlessFitting(Model& model)
{
    if (!model.fitsConfig())
        model.reset();
}

// Saved and read back, in both forms, a fitting record still fits.
void roundTrip(Model& model)
{
    SerializeUtils::Bytes bytes;
    std::uint32_t used = 0;
    {
        SerializeArchiveBinVecSaving saving(bytes, 1024, used);
        model.serialize(saving);
    }
    SerializeArchiveBinVecLoading loading(bytes.data(), used);
    model.serialize(loading);

    TiXmlElement element("archive");
    SerializeArchiveXmlSaving xmlSaving(&element);
    model.serialize(xmlSaving);
    SerializeArchiveXmlLoading xmlLoading(&element);
    model.serialize(xmlLoading);
    if (!model.fitsConfig())
        std::abort();
}
}

// The bytes up to the first zero byte as a configuration, the bytes after it
// (all of them when there is none) as a saved record in the binary form;
// then the record is played with, and the game reset, dealt and skipped.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Model& model = jigsaw();
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::size_t cut = bytes.find('\0');
    model.getConfig().loadConfigFromText(bytes.substr(0, cut), configPath, true);
    resetUnlessFitting(model);

    const std::string_view record = cut == std::string_view::npos ? bytes : bytes.substr(cut + 1);
    try
    {
        SerializeArchiveBinVecLoading loading(reinterpret_cast<const std::uint8_t*>(record.data()), record.size());
        model.serialize(loading);
    }
    catch (const TiXmlExt::Exception&)
    {
    }
    resetUnlessFitting(model);
    model.isSolved();
    for (int piece = 0; piece < static_cast<int>(model.getNumPieces()); ++piece)
    {
        if (!model.isPieceLocked(piece))
            model.canPieceBeLocked(piece);
    }
    roundTrip(model);

    model.reset();
    model.randomize();
    model.countPossibleAttachments();
    model.skip();
    model.isSolved();
    roundTrip(model);
    return 0;
}
