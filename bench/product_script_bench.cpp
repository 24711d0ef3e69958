// The product's script functions, in a new game on the sample data.
//
// A script run as a string runs: a new state, the game's and the product's
// registrations, the prelude include, one product query and closing it. Its
// baseline is the bare state of bench_script_state (luaL_newstate, the same
// three libraries, close) running the same chunk with the query as a bare
// lua_CFunction.
//
// An overloaded call through the binder: playJournalUpdateVfx(x, y), matched
// against its two overloads, beside a bare lua_CFunction that reads the two
// numbers and calls the same member of the same context.
//
// BM_Engine_ProductScriptRun / BM_Bare_ProductScriptRun and
// BM_Engine_OverloadedProductCall / BM_Bare_OverloadedProductCall; each
// iteration is one run or one call. Prints
//   ratio product_script_run wall <x> cpu <y>
//   ratio overloaded_product_call wall <x> cpu <y>
// (see baseline_ratio.h). Needs a display (xvfb-run -a).
#include "bench/baseline_ratio.h"
#include "bench/private_runtime_folder.h"
#include "game/testing/program_run.h"
#include "bench/window_bench_support.h"

#include "game/src/spec/game.h"
#include "game/src/spec/spec_game_script_context.h"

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
constexpr const char* chunk = "local enabled = isMapEnabled('present_days')";

// The program in the start location of a new game, where the product's
// functions find a model and its journal.
struct Program
{
    Program() : home("orb_spec_script_home")
    {
        if (const auto refusal = run.startNewGame(sampleData))
            failure = *refusal;
        else
            run.stopRasterizing();
    }

    ScopedUserFolders home;
    ProgramRun run;
    std::optional<std::string> failure;
};

std::unique_ptr<Program> program;

FsmStates::SpecGameScriptContext* contextOf(benchmark::State& state)
{
    if (!program)
        program = std::make_unique<Program>();
    if (program->failure)
    {
        state.SkipWithError(program->failure->c_str());
        return nullptr;
    }
    return static_cast<FsmStates::SpecGameScriptContext*>(&program->run.active<FsmStates::Game>()->getScriptContext());
}

FsmStates::SpecGameScriptContext& contextIn(lua_State* luaState)
{
    return *static_cast<FsmStates::SpecGameScriptContext*>(lua_touserdata(luaState, lua_upvalueindex(1)));
}

// The bare query: one string, the same member.
int bareIsMapEnabled(lua_State* luaState)
{
    std::size_t length = 0;
    const char* name = lua_tolstring(luaState, 1, &length);
    lua_pushboolean(luaState, contextIn(luaState).isMapEnabled(std::string(name, length)));
    return 1;
}

// The bare call: two numbers, the same member.
int barePlayJournalUpdateVfx(lua_State* luaState)
{
    contextIn(luaState).playJournalUpdateVfx(static_cast<float>(lua_tonumber(luaState, 1)),
                                             static_cast<float>(lua_tonumber(luaState, 2)));
    return 0;
}

void openLibrary(lua_State* luaState, lua_CFunction open, const char* name)
{
    lua_pushcfunction(luaState, open);
    lua_pushstring(luaState, name);
    lua_call(luaState, 1, 0);
}

void BM_Engine_ProductScriptRun(benchmark::State& state)
{
    FsmStates::SpecGameScriptContext* context = contextOf(state);
    if (!context)
        return;
    const std::string source = chunk;
    for (auto _ : state)
        context->executeLuaScriptFromString(source);
}

void BM_Bare_ProductScriptRun(benchmark::State& state)
{
    FsmStates::SpecGameScriptContext* context = contextOf(state);
    if (!context)
        return;
    for (auto _ : state)
    {
        lua_State* luaState = luaL_newstate();
        openLibrary(luaState, luaopen_math, LUA_MATHLIBNAME);
        openLibrary(luaState, luaopen_string, LUA_STRLIBNAME);
        openLibrary(luaState, luaopen_base, "");
        lua_pushlightuserdata(luaState, context);
        lua_pushcclosure(luaState, &bareIsMapEnabled, 1);
        lua_setglobal(luaState, "isMapEnabled");
        if (luaL_dostring(luaState, chunk) != 0)
            state.SkipWithError(lua_tostring(luaState, -1));
        lua_close(luaState);
    }
}

// A state with the function under test as the global "f", called with two numbers.
struct CallBench
{
    CallBench(FsmStates::SpecGameScriptContext& context, bool bare)
    {
        if (bare)
        {
            lua_pushlightuserdata(luaState, &context);
            lua_pushcclosure(luaState, &barePlayJournalUpdateVfx, 1);
        }
        else
        {
            context.registerScriptInterface(luaState);
            lua_getglobal(luaState, "playJournalUpdateVfx");
        }
        lua_setglobal(luaState, "f");
        lua_getglobal(luaState, "f");
        context.pushExecutionRecord("<from_string>");
        this->context = &context;
    }
    ~CallBench()
    {
        context->popExecutionRecord();
        lua_close(luaState);
    }

    void call()
    {
        lua_pushvalue(luaState, 1);
        lua_pushnumber(luaState, 100.0);
        lua_pushnumber(luaState, 200.0);
        lua_call(luaState, 2, 0);
    }

    FsmStates::SpecGameScriptContext* context = nullptr;
    lua_State* luaState = luaL_newstate();
};

void BM_Engine_OverloadedProductCall(benchmark::State& state)
{
    FsmStates::SpecGameScriptContext* context = contextOf(state);
    if (!context)
        return;
    CallBench bench(*context, false);
    for (auto _ : state)
        bench.call();
}

void BM_Bare_OverloadedProductCall(benchmark::State& state)
{
    FsmStates::SpecGameScriptContext* context = contextOf(state);
    if (!context)
        return;
    CallBench bench(*context, true);
    for (auto _ : state)
        bench.call();
}

BENCHMARK(BM_Engine_ProductScriptRun);
BENCHMARK(BM_Bare_ProductScriptRun);
BENCHMARK(BM_Engine_OverloadedProductCall);
BENCHMARK(BM_Bare_OverloadedProductCall);
} // namespace

int main(int argc, char** argv)
{
    if (!WindowBench::prepareEnvironment())
    {
        std::fprintf(stderr, "no display: %s\n", SDL_GetError());
        return 1;
    }
    const PrivateRuntimeFolder runtime("spec_script");
    const int status = BaselineRatio::runInterleaved(
        argc, argv,
        {{"product_script_run", "BM_Engine_ProductScriptRun", "BM_Bare_ProductScriptRun"},
         {"overloaded_product_call", "BM_Engine_OverloadedProductCall", "BM_Bare_OverloadedProductCall"}},
        9);
    program.reset();
    return status;
}
