/*
 * Gives scripts a small Lua environment whose print is recorded, and tells the dependency parser
 * which function arguments name resources. Each printed line is stored with its thread and script
 * name, so a test can pick out the lines of its own thread. The record is guarded by a mutex, and
 * readers get a copy of it.
 */
#include "game/src/gamecore/tests/test_script_context.h"

#include "engine/internals/logger/logger.h"

#include <lua.hpp>

#include <memory>

namespace GamecoreTest
{
namespace
{
// Works only inside a closure registered with the context as its first upvalue. Lua holds a bare
// pointer, so the context must outlive the state.
TestScriptContext& contextOf(lua_State* luaState)
{
    return *static_cast<TestScriptContext*>(lua_touserdata(luaState, lua_upvalueindex(1)));
}

void openLibrary(lua_State* luaState, lua_CFunction open)
{
    // No results are asked for, so the stack is left as it was.
    lua_pushcfunction(luaState, open);
    lua_call(luaState, 0, 0);
}
}

// The base library comes first, as it defines the loaders and the print that are replaced below.
void TestScriptContext::registerScriptInterface(lua_State* luaState)
{
    openLibrary(luaState, luaopen_base);
    openLibrary(luaState, luaopen_math);
    openLibrary(luaState, luaopen_string);
    // The base library's file loaders would reach past the virtual file system.
    for (const char* name : {"dofile", "loadfile"})
    {
        lua_pushnil(luaState);
        lua_setglobal(luaState, name);
    }
    registerInclude(luaState);
    lua_pushlightuserdata(luaState, this);
    lua_pushcclosure(luaState, &print, 1);
    lua_setglobal(luaState, "print");
}

void TestScriptContext::registerDependentFunctions()
{
    // Arguments are counted from 0, so 2 is the third one. The last value is the folder to resolve
    // against: with "/", "sound/door" becomes "/sound/door".
    dependentFuncs_.push_back({"showPicture", {{0, DT_Texture, std::nullopt}}});
    dependentFuncs_.push_back({"playSfx", {{0, DT_Sound, "/"}}});
    dependentFuncs_.push_back({"playTopmostAnimset", {{2, DT_AnimationSet, std::nullopt}}});
    dependentFuncs_.push_back({"playParticleFx", {{1, DT_Particles, std::nullopt}}});
    dependentFuncs_.push_back({"playParticleFxSet", {{1, DT_ParticleSet, std::nullopt}}});
    // Declared out of order: the parser sorts them.
    dependentFuncs_.push_back({"messageBoxPicture", {{2, DT_Texture, std::nullopt}, {1, DT_Script, std::nullopt}}});
    dependentFuncs_.push_back({"startCutscene", {{0, DT_Cutscene, std::nullopt}}});
    dependentFuncs_.push_back({"gotoSection", {{0, DT_Section, std::nullopt}}});
    dependentFuncs_.push_back({"gotoLocation", {{0, DT_Location, std::nullopt}}});
}

std::string TestScriptContext::resolveLocationPath(const std::string& locationName)
{
    return "/locations/" + locationName + ".loc";
}

std::vector<TestScriptContext::PrintedLine> TestScriptContext::printed() const
{
    std::lock_guard<std::mutex> lock(printedMutex_);
    return printed_;
}

std::vector<std::string> TestScriptContext::printedHere() const
{
    std::vector<std::string> texts;
    for (const PrintedLine& line : printed())
        if (line.thread == std::this_thread::get_id())
            texts.push_back(line.text);
    return texts;
}

void TestScriptContext::clearPrinted()
{
    std::lock_guard<std::mutex> lock(printedMutex_);
    printed_.clear();
}

// print(...): the arguments through tostring, separated by tabs, as Lua's own.
int TestScriptContext::print(lua_State* luaState)
{
    // Counted before tostring is pushed, so the arguments stay at 1 to count.
    const int count = lua_gettop(luaState);
    std::string text;
    lua_getglobal(luaState, "tostring");
    for (int i = 1; i <= count; ++i)
    {
        // The call consumes the function, so a copy is pushed for each argument.
        lua_pushvalue(luaState, -1);
        lua_pushvalue(luaState, i);
        lua_call(luaState, 1, 1);
        const char* piece = lua_tostring(luaState, -1);
        if (i > 1)
            text += '\t';
        // The text is copied before the pop, after which Lua may free it.
        text += piece ? piece : "?";
        lua_pop(luaState, 1);
    }
    lua_pop(luaState, 1);
    TestScriptContext& context = contextOf(luaState);
    // Locked only after the calls into Lua, which can raise errors or run script code.
    std::lock_guard<std::mutex> lock(context.printedMutex_);
    context.printed_.push_back({std::this_thread::get_id(), context.getCurrentScriptName(), std::move(text)});
    return 0;
}
}
