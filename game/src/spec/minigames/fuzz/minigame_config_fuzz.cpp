#include "spec/minigames/fuzz/minigame_config_fuzz.h"

#include "gamecore/puzzle_config.h"
#include "gamecore/puzzle_model.h"
#include "gamecore/tests/test_model.h"

#include "logger/global_config.h"
#include "rs/resource_system.h"
#include "serialize/serialize_archive_bin_vec_loading.h"
#include "serialize/serialize_archive_bin_vec_saving.h"
#include "tinyxml_ext/tinyxml_ext_exceptions.h"

#include <physfs.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace MinigameFuzz
{
namespace
{
// A plain array, so that it outlives the exit handler.
char folder[] = "/tmp/fuzz_minigame_config_XXXXXX";
}

Gamecore::Model& gameModel()
{
    static GamecoreTest::TestModel* game = [] {
        GlobalConfig::initialize(false, false);
        PHYSFS_init(nullptr);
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
        SerializeArchiveBinVecSaving arc(saved, 1024, used);
        arc % model;
    }
    SerializeArchiveBinVecLoading again(saved.data(), used);
    again % model;
}
}
