#include "gamecore/tests/test_script_context.h"
#include "helpers/resource_pack.h"

#include "logger/global_config.h"

#include <physfs.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace
{
// A folder mounted at the root for the files the scan follows: the input's
// script as "/fuzz/main.lua", its cutscene part as "/fuzz/intro.xml" and as
// "/fuzz/scene.lua". A plain array, so that it outlives the exit handler.
char folder[] = "/tmp/fuzz_script_dependencies_XXXXXX";

bool setUp()
{
    GlobalConfig::initialize(false, false);
    PHYSFS_init(nullptr);
    if (!mkdtemp(folder) || !std::filesystem::create_directory(std::filesystem::path(folder) / "fuzz") ||
        !PHYSFS_mount(folder, "/", 0))
        std::abort();
    std::atexit([] { std::filesystem::remove_all(folder); });
    return true;
}

void write(const std::string& name, std::string_view text)
{
    std::ofstream file(std::filesystem::path(folder) / "fuzz" / name, std::ios::binary);
    file.write(text.data(), std::streamsize(text.size()));
}

GamecoreTest::TestScriptContext& context()
{
    static GamecoreTest::TestScriptContext instance;
    static const bool ready = [] {
        instance.initDependencyParser();
        return true;
    }();
    (void)ready;
    return instance;
}
}

// The input is a script's text, optionally followed by a zero byte and a
// cutscene file's text.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool ready = setUp();
    (void)ready;

    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t split = input.find('\0');
    const std::string script(input.substr(0, split));
    const std::string_view cutscene = split == std::string_view::npos ? std::string_view() : input.substr(split + 1);
    write("main.lua", script);
    write("intro.xml", cutscene);
    write("scene.lua", cutscene);

    Helpers::ResourcePack pack;
    context().parseScriptForDependencies(script, "/fuzz/main.lua", nullptr, pack, 511);
    pack.normalize();
    return 0;
}
