// Calls from Lua into the game through the binder. A typed call reaches one
// name with six overloads (the fades' shape) and is matched against them by
// count and exact types; a hand-read call reaches a member through the live
// instance and reads its three arguments itself. Each baseline is a bare
// lua_CFunction doing the same work: reading the same arguments into the same
// C++ values and calling the same member.
//
// BM_Engine_TypedCall and BM_Engine_HandReadCall are the engine,
// BM_Bare_TypedCall and BM_Bare_HandReadCall their baselines; each iteration
// is one call from C through lua_call. Prints
//   ratio typed_call wall <x> cpu <y>
//   ratio hand_read_call wall <x> cpu <y>
// (see baseline_ratio.h).
#include "bench/baseline_ratio.h"

#include "game/src/fsm/script_binding/hand_read_functions.h"
#include "game/src/fsm/script_binding/typed_functions.h"

#include <benchmark/benchmark.h>
#include <lua.hpp>

#include <string>

namespace
{
// Stands for the script context: the members keep what they were given.
class Target
{
public:
    static Target* instance;

    void fade0() { ++calls; }
    void fadeN(float time) { keep(time, {}, {}); }
    void fadeNS(float time, const std::string& a) { keep(time, a, {}); }
    void fadeNSS(float time, const std::string& a, const std::string& b) { keep(time, a, b); }
    void fadeS(const std::string& a) { keep(0.0f, a, {}); }
    void fadeSS(const std::string& a, const std::string& b) { keep(0.0f, a, b); }

    // As startTimer reads its arguments.
    int startTimer(lua_State* luaState)
    {
        if (!lua_isstring(luaState, 1) || !lua_isstring(luaState, 2) || !lua_isnumber(luaState, 3))
            return 0;
        keep(static_cast<float>(lua_tonumber(luaState, 3)), lua_tostring(luaState, 1), lua_tostring(luaState, 2));
        return 0;
    }

    void keep(float time, const std::string& a, const std::string& b)
    {
        ++calls;
        lastTime = time;
        lastSize = a.size() + b.size();
    }

    unsigned calls = 0;
    float lastTime = 0.0f;
    std::size_t lastSize = 0;
};

Target* Target::instance = nullptr;

using Typed = ScriptBinding::TypedFunctions<Target>;
using HandRead = ScriptBinding::HandReadFunctions<Target, &Target::instance>;

const Typed& typedFunctions()
{
    static const Typed functions = [] {
        Typed table;
        table.def<&Target::fade0>("fade")
            .def<&Target::fadeN>("fade")
            .def<&Target::fadeNS>("fade")
            .def<&Target::fadeNSS>("fade")
            .def<&Target::fadeS>("fade")
            .def<&Target::fadeSS>("fade");
        return table;
    }();
    return functions;
}

// The bare typed call: the one signature it serves, read without a match.
int bareFade(lua_State* luaState)
{
    Target& target = *static_cast<Target*>(lua_touserdata(luaState, lua_upvalueindex(1)));
    std::size_t aLength = 0;
    std::size_t bLength = 0;
    const char* a = lua_tolstring(luaState, 2, &aLength);
    const char* b = lua_tolstring(luaState, 3, &bLength);
    target.fadeNSS(static_cast<float>(lua_tonumber(luaState, 1)), std::string(a, aLength), std::string(b, bLength));
    return 0;
}

int bareStartTimer(lua_State* luaState)
{
    return Target::instance->startTimer(luaState);
}

// A state with the function under test as the global "f".
struct Bench
{
    explicit Bench(void (*install)(lua_State*, Target&))
    {
        Target::instance = &target;
        install(luaState, target);
        lua_getglobal(luaState, "f");
    }
    ~Bench()
    {
        lua_close(luaState);
        Target::instance = nullptr;
    }

    // Calls f with a number and two strings, as both benchmarks do.
    void call()
    {
        lua_pushvalue(luaState, 1);
        lua_pushnumber(luaState, 1.5);
        lua_pushliteral(luaState, "gate");
        lua_pushliteral(luaState, "creak");
        lua_call(luaState, 3, 0);
    }
    // The hand-read function takes the path and the name first.
    void callTimer()
    {
        lua_pushvalue(luaState, 1);
        lua_pushliteral(luaState, "gate");
        lua_pushliteral(luaState, "creak");
        lua_pushnumber(luaState, 1.5);
        lua_call(luaState, 3, 0);
    }

    Target target;
    lua_State* luaState = luaL_newstate();
};

void BM_Engine_TypedCall(benchmark::State& state)
{
    Bench bench([](lua_State* luaState, Target& target) {
        typedFunctions().registerInto(luaState, target);
        lua_getglobal(luaState, "fade");
        lua_setglobal(luaState, "f");
    });
    for (auto _ : state)
        bench.call();
    benchmark::DoNotOptimize(bench.target.lastSize);
}

void BM_Bare_TypedCall(benchmark::State& state)
{
    Bench bench([](lua_State* luaState, Target& target) {
        lua_pushlightuserdata(luaState, &target);
        lua_pushcclosure(luaState, &bareFade, 1);
        lua_setglobal(luaState, "f");
    });
    for (auto _ : state)
        bench.call();
    benchmark::DoNotOptimize(bench.target.lastSize);
}

void BM_Engine_HandReadCall(benchmark::State& state)
{
    Bench bench([](lua_State* luaState, Target&) {
        static const HandRead functions = [] {
            HandRead table;
            table.def<&Target::startTimer>("f");
            return table;
        }();
        functions.registerInto(luaState);
    });
    for (auto _ : state)
        bench.callTimer();
    benchmark::DoNotOptimize(bench.target.lastSize);
}

void BM_Bare_HandReadCall(benchmark::State& state)
{
    Bench bench([](lua_State* luaState, Target&) { lua_register(luaState, "f", &bareStartTimer); });
    for (auto _ : state)
        bench.callTimer();
    benchmark::DoNotOptimize(bench.target.lastSize);
}

BENCHMARK(BM_Engine_TypedCall);
BENCHMARK(BM_Bare_TypedCall);
BENCHMARK(BM_Engine_HandReadCall);
BENCHMARK(BM_Bare_HandReadCall);
} // namespace

int main(int argc, char** argv)
{
    return BaselineRatio::runInterleaved(argc, argv,
                                         {{"typed_call", "BM_Engine_TypedCall", "BM_Bare_TypedCall"},
                                          {"hand_read_call", "BM_Engine_HandReadCall", "BM_Bare_HandReadCall"}},
                                         9);
}
