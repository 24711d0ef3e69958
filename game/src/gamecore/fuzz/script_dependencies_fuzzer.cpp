#include "game/src/fsm/fsm_game_script_context.h"
#include "game/src/gamecore/explore.h"
#include "game/src/gamecore/explore_object.h"
#include "game/src/gamecore/fuzz/game_fuzz_setup.h"
#include "game/src/gamecore/tests/test_model.h"
#include "game/src/gamecore/tests/test_script_context.h"
#include "game/src/helpers/resource_pack.h"

#include <tinyxml.h>

#include <physfs.h>

#include <algorithm>
#include <array>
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
// A folder mounted at the root for the files the scan follows: the input's
// script as "/fuzz/main.lua", its cutscene part as "/fuzz/intro.xml" and as
// "/fuzz/scene.lua". A plain array, so that it outlives the exit handler.
char folder[] = "/tmp/fuzz_script_dependencies_XXXXXX";

bool setUp()
{
    FuzzSupport::setUpGameSystems();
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

// The test context with the game's hook, which lets an object variable
// stand for a getObjectVar(this, "name") argument.
class FuzzScriptContext : public GamecoreTest::TestScriptContext
{
public:
    void preprocessDependentArg(std::string& argument, const std::string& /*scriptPath*/,
                                const Gamecore::Sections::ExploreObject* contextObject) override
    {
        FsmStates::GameScriptContext::substituteObjectVar(argument, contextObject);
    }
};

FuzzScriptContext& context()
{
    static FuzzScriptContext instance;
    static const bool ready = [] {
        instance.initDependencyParser();
        return true;
    }();
    (void)ready;
    return instance;
}

// The section the scanned objects belong to; made once and kept to the end.
Gamecore::Sections::Explore& section()
{
    static Gamecore::Sections::Explore* explore = [] {
        auto* world = new GamecoreTest::TestModel("/test/place.loc");
        TiXmlElement element("section");
        element.SetAttribute("name", "hall");
        return new Gamecore::Sections::Explore(element, *world->location, false, "hall", "/test/place.loc");
    }();
    return *explore;
}

// One object holding the variables given one "name=value" a line.
std::unique_ptr<Gamecore::Sections::ExploreObject> objectWith(std::string_view variables)
{
    auto object = std::make_unique<Gamecore::Sections::ExploreObject>(section(), "door");
    while (!variables.empty())
    {
        const std::string_view line = variables.substr(0, variables.find('\n'));
        variables.remove_prefix(std::min(variables.size(), line.size() + 1));
        const std::size_t equals = line.find('=');
        if (equals != std::string_view::npos)
            object->setVariable(std::string(line.substr(0, equals)), std::string(line.substr(equals + 1)));
    }
    return object;
}
}

// The input is a script's text; after a zero byte a cutscene file's text;
// after a second one the variables of the object whose script is scanned,
// one "name=value" a line. Without the second zero byte the scan has no
// object.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool ready = setUp();
    (void)ready;

    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::array<std::string_view, 3> parts = FuzzSupport::splitAtZeroBytes<3>(input);
    const std::string script(parts[0]);
    write("main.lua", script);
    write("intro.xml", parts[1]);
    write("scene.lua", parts[1]);
    const bool withObject = std::count(input.begin(), input.end(), '\0') >= 2;
    const std::unique_ptr<Gamecore::Sections::ExploreObject> object = withObject ? objectWith(parts[2]) : nullptr;

    Helpers::ResourcePack pack;
    context().parseScriptForDependencies(script, "/fuzz/main.lua", object.get(), pack, 511);
    pack.normalize();
    return 0;
}
