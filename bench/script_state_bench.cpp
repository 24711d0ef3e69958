// Creating and filling a Lua state as every script-reference run does: a new
// state, the game's script context registering the whole interface (math,
// string and base, the typed and hand-read functions and `global`), the
// prelude include read through the virtual file system, and closing it. The
// context is the running program's, on the sample data. The baseline creates
// a state with luaL_newstate, opens the same three libraries and closes it.
//
// BM_Engine_NewScriptState is the engine, BM_Bare_NewScriptState its
// baseline; each iteration is one state. Prints
//   ratio new_script_state wall <x> cpu <y>
// (see baseline_ratio.h). Needs a display (xvfb-run -a).
#include "bench/baseline_ratio.h"
#include "bench/private_runtime_folder.h"
#include "game/testing/program_run.h"
#include "bench/window_bench_support.h"

#include "game/src/fsm/fsm_game_script_context.h"
#include "game/src/spec/game.h"

#include <benchmark/benchmark.h>
#include <lua.hpp>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace
{
namespace fs = std::filesystem;

const fs::path sampleData = ORB_SAMPLE_DATA_DIR;

// The program at its main menu, where the game state and its context live.
struct Program
{
    Program() : home("orb_script_state_home")
    {
        if (const auto refusal = run.start(sampleData))
            failure = *refusal;
        else if (!run.stepUntil([&] { return run.active<FsmStates::Game>() != nullptr; }))
            failure = "the game state did not start";
    }

    ScopedUserFolders home;
    ProgramRun run;
    std::optional<std::string> failure;
};

std::unique_ptr<Program> program;

FsmStates::GameScriptContext* contextOf(benchmark::State& state)
{
    if (!program)
        program = std::make_unique<Program>();
    if (program->failure)
    {
        state.SkipWithError(program->failure->c_str());
        return nullptr;
    }
    return &program->run.active<FsmStates::Game>()->getScriptContext();
}

void openLibrary(lua_State* luaState, lua_CFunction open, const char* name)
{
    lua_pushcfunction(luaState, open);
    lua_pushstring(luaState, name);
    lua_call(luaState, 1, 0);
}

void BM_Engine_NewScriptState(benchmark::State& state)
{
    FsmStates::GameScriptContext* context = contextOf(state);
    if (!context)
        return;
    const std::string& prelude = Gamecore::ScriptContext::includeLine;
    context->pushExecutionRecord("<from_string>");
    for (auto _ : state)
    {
        lua_State* luaState = luaL_newstate();
        context->registerScriptInterface(luaState);
        if (luaL_loadbuffer(luaState, prelude.data(), prelude.size(), "=prelude") != 0 ||
            lua_pcall(luaState, 0, 0, 0) != 0)
            state.SkipWithError(lua_tostring(luaState, -1));
        lua_close(luaState);
    }
    context->popExecutionRecord();
}

void BM_Bare_NewScriptState(benchmark::State& state)
{
    if (!contextOf(state))
        return;
    for (auto _ : state)
    {
        lua_State* luaState = luaL_newstate();
        openLibrary(luaState, luaopen_math, LUA_MATHLIBNAME);
        openLibrary(luaState, luaopen_string, LUA_STRLIBNAME);
        openLibrary(luaState, luaopen_base, "");
        lua_close(luaState);
    }
}

BENCHMARK(BM_Engine_NewScriptState);
BENCHMARK(BM_Bare_NewScriptState);
} // namespace

int main(int argc, char** argv)
{
    if (!WindowBench::prepareEnvironment())
    {
        std::fprintf(stderr, "no display: %s\n", SDL_GetError());
        return 1;
    }
    const PrivateRuntimeFolder runtime("script_state");
    const int status = BaselineRatio::runInterleaved(
        argc, argv, {{"new_script_state", "BM_Engine_NewScriptState", "BM_Bare_NewScriptState"}}, 9);
    program.reset();
    return status;
}
