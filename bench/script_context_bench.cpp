// One script run through the script context: a fresh Lua state, the test
// interface (Lua's base, math and string libraries, include and print) and
// the sample prelude read through PhysicsFS in front of the chunk, beside a
// baseline doing the same with bare Lua and PhysicsFS: luaL_newstate, the
// same three libraries, an include and a print as bare lua_CFunctions, the
// chunk behind its include line, lua_close.
//
// BM_Engine_ScriptRun is the engine, BM_Bare_ScriptRun its baseline.
// Repetitions run interleaved in random order; the last line gives the ratio
// of the medians:
//   ratio script_run wall <x> cpu <y>
#include "bench/baseline_ratio.h"

#include "game/src/gamecore/tests/test_script_context.h"
#include "engine/internals/logger/global_config.h"

#include <benchmark/benchmark.h>
#include <lua.hpp>
#include <physfs.h>

#include <filesystem>
#include <memory>
#include <string>

namespace
{
const std::filesystem::path dataFolder = std::filesystem::path(ORB_SAMPLE_DATA_DIR) / "resources";

// What a handler does: a little arithmetic and string work, a global set.
constexpr const char* chunk = R"(
local visits = 0
for i = 1, 20 do visits = visits + i end
local name = string.format("room_%d", visits)
if string.find(name, "room") and not isEmpty(name) then
    lastRoom = string.upper(name)
end
)";

void setUp()
{
    static const bool ready = [] {
        GlobalConfig::initialize(false, false);
        PHYSFS_init(nullptr);
        PHYSFS_mount(dataFolder.c_str(), nullptr, 1);
        return true;
    }();
    (void)ready;
}

void BM_Engine_ScriptRun(benchmark::State& state)
{
    setUp();
    GamecoreTest::TestScriptContext context;
    for (auto _ : state)
        context.executeLuaScriptFromString(chunk);
}
BENCHMARK(BM_Engine_ScriptRun)->Unit(benchmark::kMicrosecond);

// The prelude's file read whole through PhysicsFS and run in the state.
int bareInclude(lua_State* L)
{
    PHYSFS_File* file = PHYSFS_openRead(lua_tostring(L, 1));
    if (!file)
        return 0;
    std::string text(std::size_t(PHYSFS_fileLength(file)), '\0');
    const bool read = PHYSFS_readBytes(file, text.data(), text.size()) == PHYSFS_sint64(text.size());
    PHYSFS_close(file);
    if (read && (luaL_loadbuffer(L, text.data(), text.size(), "=prelude") != 0 || lua_pcall(L, 0, 0, 0) != 0))
        lua_pop(L, 1);
    return 0;
}

int barePrint(lua_State*)
{
    return 0;
}

void BM_Bare_ScriptRun(benchmark::State& state)
{
    setUp();
    const std::string source = std::string("include(\"") + Gamecore::ScriptContext::preludePath + "\")\n" + chunk;
    for (auto _ : state)
    {
        const std::unique_ptr<lua_State, void (*)(lua_State*)> luaState(luaL_newstate(), lua_close);
        lua_State* L = luaState.get();
        for (lua_CFunction open : {luaopen_base, luaopen_math, luaopen_string})
        {
            lua_pushcfunction(L, open);
            lua_call(L, 0, 0);
        }
        for (const char* name : {"dofile", "loadfile"})
        {
            lua_pushnil(L);
            lua_setglobal(L, name);
        }
        lua_register(L, "include", bareInclude);
        lua_register(L, "print", barePrint);
        if (luaL_loadbuffer(L, source.data(), source.size(), "=<from_string>") != 0 || lua_pcall(L, 0, 0, 0) != 0)
        {
            state.SkipWithError(lua_tostring(L, -1));
            break;
        }
    }
}
BENCHMARK(BM_Bare_ScriptRun)->Unit(benchmark::kMicrosecond);
}

int main(int argc, char** argv)
{
    return BaselineRatio::runInterleaved(argc, argv, {{"script_run", "BM_Engine_ScriptRun", "BM_Bare_ScriptRun"}}, 9);
}
