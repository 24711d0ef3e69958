// The per-frame "onUpdate" of 200 explore objects sent through
// ExploreObjectState::executeEvent (the global looked up, the section path
// pushed as a Lua string, the object's execution record pushed and popped
// around lua_pcall), beside a baseline that makes the same calls on the bare
// Lua states: lua_getglobal, lua_pushlstring and lua_pcall.
//
// BM_Engine_ObjectEvents is the engine, BM_Bare_ObjectEvents its baseline.
// Repetitions run interleaved in random order; the last line gives the ratio
// of the medians:
//   ratio object_events wall <x> cpu <y>
#include "bench/baseline_ratio.h"

#include "game/src/gamecore/explore.h"
#include "game/src/gamecore/explore_object.h"
#include "game/src/gamecore/explore_object_state.h"
#include "game/src/gamecore/explore_object_state_empty_initer.h"
#include "game/src/gamecore/tests/test_model.h"
#include "engine/internals/logger/global_config.h"
#include "engine/externals/rs/resource_system.h"

#include <benchmark/benchmark.h>
#include <lua.hpp>
#include <physfs.h>
#include <tinyxml.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace
{
const std::filesystem::path dataFolder = std::filesystem::path(ORB_SAMPLE_DATA_DIR) / "resources";
constexpr int objectCount = 200;

// What a handler does every frame: counts its calls and reads its argument.
constexpr const char* handler = R"(
frames = 0
function onUpdate(path)
    frames = frames + 1
    lastPath = path
end
)";
// The object script: the handler as the part of the state "idle".
const std::string objectScript = std::string("---idle\n") + handler;

using Gamecore::Sections::Explore;
using Gamecore::Sections::ExploreObject;
using Gamecore::Sections::ExploreObjectState;

// A Lua state with the test interface and the handler, for the baseline.
lua_State* compiledState(Gamecore::ScriptContext& context)
{
    lua_State* luaState = luaL_newstate();
    context.registerScriptInterface(luaState);
    luaL_dostring(luaState, handler);
    return luaState;
}

// One section of 200 objects, each in its state "idle" with its handler
// compiled from a script file, as the section's view compiles it.
struct Objects
{
    Objects()
    {
        GlobalConfig::initialize(false, false);
        PHYSFS_init(nullptr);
        char pattern[] = "/tmp/orb_object_events_XXXXXX";
        folder = mkdtemp(pattern);
        std::ofstream(folder / "door.lua", std::ios::binary) << objectScript;
        PHYSFS_mount(dataFolder.c_str(), nullptr, 1);
        PHYSFS_mount(folder.c_str(), "/scripts/objects", 1);
        Rs::ResourceSystem::initialize(1);
        world = std::make_unique<GamecoreTest::TestModel>("/bench/manor.loc");
        TiXmlElement element("section");
        element.SetAttribute("name", "hall");
        section = std::make_unique<Explore>(element, *world->location, false, "hall", "/bench/manor.loc");
        for (int i = 0; i < objectCount; ++i)
        {
            auto object = std::make_unique<ExploreObject>(*section, "object_" + std::to_string(i));
            object->addState(std::make_unique<ExploreObjectState>(
                "idle", *object, std::make_unique<Gamecore::Sections::ExploreObjectStateEmptyIniter>(), true,
                ExploreObjectState::IM_Texture));
            object->setScript("/scripts/objects/door.lua");
            object->loadScript(false);
            object->gotoState("idle");
            objects.push_back(std::move(object));
        }
    }

    ~Objects() { std::filesystem::remove_all(folder); }

    std::filesystem::path folder;
    std::unique_ptr<GamecoreTest::TestModel> world;
    std::unique_ptr<Explore> section;
    std::vector<std::unique_ptr<ExploreObject>> objects;
};

Objects& objects()
{
    static Objects made;
    return made;
}

void BM_Engine_ObjectEvents(benchmark::State& state)
{
    Objects& world = objects();
    for (auto _ : state)
        for (const std::unique_ptr<ExploreObject>& object : world.objects)
            object->getCurrentState()->executeEvent("onUpdate", {object->getSectionPath()});
}
BENCHMARK(BM_Engine_ObjectEvents)->Unit(benchmark::kMicrosecond);

void BM_Bare_ObjectEvents(benchmark::State& state)
{
    Objects& world = objects();
    std::vector<std::pair<lua_State*, std::string>> calls;
    calls.reserve(objectCount);
    for (int i = 0; i < objectCount; ++i)
        calls.emplace_back(compiledState(world.world->context), "hall.object_" + std::to_string(i));
    for (auto _ : state)
        for (const auto& [luaState, path] : calls)
        {
            lua_getglobal(luaState, "onUpdate");
            lua_pushlstring(luaState, path.data(), path.size());
            if (lua_pcall(luaState, 1, 0, 0) != 0)
            {
                state.SkipWithError(lua_tostring(luaState, -1));
                break;
            }
        }
    for (const auto& [luaState, path] : calls)
        lua_close(luaState);
}
BENCHMARK(BM_Bare_ObjectEvents)->Unit(benchmark::kMicrosecond);
}

int main(int argc, char** argv)
{
    return BaselineRatio::runInterleaved(argc, argv,
                                         {{"object_events", "BM_Engine_ObjectEvents", "BM_Bare_ObjectEvents"}}, 9);
}
