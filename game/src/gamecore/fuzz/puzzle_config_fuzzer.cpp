#include "game/src/gamecore/tests/test_model.h"
#include "game/src/gamecore/tests/test_puzzle.h"

#include "engine/internals/logger/global_config.h"
#include "engine/externals/rs/resource_system.h"

#include <physfs.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>

namespace
{
// A folder mounted at the root with the prelude and two scripts the input
// may name, "/fuzz/a.lua" and "/fuzz/b.lua". A plain array, so that it
// outlives the exit handler.
char folder[] = "/tmp/fuzz_puzzle_config_XXXXXX";

void write(const std::string& name, std::string_view text)
{
    const std::filesystem::path file = std::filesystem::path(folder) / name;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary).write(text.data(), std::streamsize(text.size()));
}

// The game and a mini-game whose configuration file is missing: it starts
// from the defaults and each input is read over the last one's settings.
GamecoreTest::TestPuzzleModel& puzzle()
{
    static GamecoreTest::TestModel* game = [] {
        GlobalConfig::initialize(false, false);
        PHYSFS_init(nullptr);
        if (!mkdtemp(folder) || !PHYSFS_mount(folder, "/", 0))
            std::abort();
        std::atexit([] { std::filesystem::remove_all(folder); });
        write("script_templates/stdafx.lua", "function helper() end\n");
        write("fuzz/a.lua", "showPicture(\"pics/a.png\") playSfx(\"sfx/a.ogg\")\n");
        write("fuzz/b.lua", "function onHelp() include(\"/fuzz/a.lua\") gotoSection(\"s\") end\n");
        Rs::ResourceSystem::initialize(0);
        return new GamecoreTest::TestModel();
    }();
    static GamecoreTest::TestPuzzleModel* model =
        new GamecoreTest::TestPuzzleModel(game->model, std::string("/fuzz/config.xml"));
    return *model;
}
}

// The common part of a configuration, and the test mini-game's own element,
// read from any bytes; a successful read resets the model.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    GamecoreTest::TestPuzzleModel& model = puzzle();
    model.getConfig().loadConfigFromText(std::string_view(reinterpret_cast<const char*>(data), size),
                                         "/fuzz/config.xml", true);
    model.journal.clear();
    return 0;
}
