#pragma once

#include "gamecore/puzzle_config.h"
#include "gamecore/puzzle_model.h"
#include "gamecore/tests/test_model.h"

#include "logger/global_config.h"
#include "rs/resource_system.h"
#include "serialize/serialize_archive_bin_vec_loading.h"
#include "serialize/serialize_archive_bin_vec_saving.h"
#include "tinyxml_ext/tinyxml_ext_exceptions.h"

#include <physfs.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>

namespace MinigameFuzz
{
// The game of a mini-game fuzzer: the prelude in a folder mounted at the
// root, the resource system and a game model, made once.
inline GamecoreTest::TestModel& game()
{
    // A plain array, so that it outlives the exit handler.
    static char folder[] = "/tmp/fuzz_minigame_XXXXXX";
    static GamecoreTest::TestModel* model = [] {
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
    return *model;
}

// The bytes as the configuration file, then as the model's saved record (a
// record that does not fit is reset, as a loaded section's is), then the
// model's reset, skip and solved test and a round trip of its record.
template <class Model>
void run(Model& model, const std::uint8_t* data, std::size_t size, const std::string& path)
{
    model.getConfig().loadConfigFromText(std::string_view(reinterpret_cast<const char*>(data), size), path, true);
    try
    {
        SerializeArchiveBinVecLoading arc(data, std::uint32_t(size));
        arc % model;
    }
    catch (const TiXmlExt::Exception&)
    {
    }
    if (!model.fitsConfig())
        model.reset();
    model.isSolved();
    model.skip();
    model.isSolved();

    SerializeUtils::Bytes bytes;
    std::uint32_t used = 0;
    {
        SerializeArchiveBinVecSaving arc(bytes, 1024, used);
        arc % model;
    }
    SerializeArchiveBinVecLoading arc(bytes.data(), used);
    arc % model;
    if (!model.fitsConfig())
        std::abort();
    model.reset();
    model.isSolved();
}
}
