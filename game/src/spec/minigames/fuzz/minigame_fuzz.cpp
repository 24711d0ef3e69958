/*
 * Puts a mini-game's model through one round for each input and aborts when a rule is broken,
 * which the fuzzer reports as a crash. The moves of play and the test of the skipped state come in
 * as function pointers, so only loading, resetting and the record round trip are handled here. The
 * game model is made once, on first use, over a temporary folder that is removed at exit.
 */
#include "spec/minigames/fuzz/minigame_fuzz.h"

#include "gamecore/tests/test_model.h"
#include "logger/global_config.h"
#include "rs/resource_system.h"
#include "serialize/serialize_archive_bin_vec_loading.h"
#include "serialize/serialize_archive_bin_vec_saving.h"
#include "serialize/serialize_utils.h"

#include <physfs.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string_view>

namespace MinigameFuzz
{
namespace
{
// A plain array, so that it outlives the exit handler.
char folder[] = "/tmp/fuzz_minigame_XXXXXX";

SerializeUtils::Bytes save(Gamecore::PuzzleModel& model)
{
    SerializeUtils::Bytes bytes;
    std::uint32_t used = 0;
    SerializeArchiveBinVecSaving arc(bytes, 1024, used);
    arc % model;
    // Cut to the bytes written, so that two records can be compared as whole vectors.
    bytes.resize(used);
    return bytes;
}
}

Gamecore::Model& game()
{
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
    return model->model;
}

void run(Gamecore::PuzzleModel& model, const std::string& configPath, const std::uint8_t* data, std::size_t size,
         const Game& game)
{
    model.getConfig().loadConfigFromText(std::string_view(reinterpret_cast<const char*>(data), size), configPath,
                                         true);
    try
    {
        SerializeArchiveBinVecLoading arc(data, size);
        arc % model;
    }
    catch (const TiXmlExt::Exception&)
    {
        // A record cut short is not checked by the model itself.
        model.resetUnlessFitting();
    }
    // Play runs here on the state the input left, and again below on the skipped model, so a
    // game's play function must cope with both.
    game.play(model);
    model.reset();
    model.skip();
    game.checkSkipped(model);
    game.play(model);

    const SerializeUtils::Bytes saved = save(model);
    SerializeArchiveBinVecLoading arc(saved);
    arc % model;
    // The model just loaded must save to the very same bytes and still fit its configuration.
    if (save(model) != saved || !model.fitsConfig())
        std::abort();
}
}
