#include "gamecore/tests/test_script_context.h"

#include "logger/logger.h"
#include "physfs_ext/physfs_ext.h"

#include <lua.hpp>

#include <cstring>
#include <memory>

namespace GamecoreTest
{
namespace
{
TestScriptContext& contextOf(lua_State* luaState)
{
    return *static_cast<TestScriptContext*>(lua_touserdata(luaState, lua_upvalueindex(1)));
}

void openLibrary(lua_State* luaState, lua_CFunction open)
{
    lua_pushcfunction(luaState, open);
    lua_call(luaState, 0, 0);
}
}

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
    for (const auto& [name, function] : {std::pair{"include", &include}, std::pair{"print", &print}})
    {
        lua_pushlightuserdata(luaState, this);
        lua_pushcclosure(luaState, function, 1);
        lua_setglobal(luaState, name);
    }
}

void TestScriptContext::registerDependentFunctions()
{
    dependentFuncs_.push_back({"showPicture", {{0, DT_Texture, std::nullopt}}});
    dependentFuncs_.push_back({"playSfx", {{0, DT_Sound, "/"}}});
    dependentFuncs_.push_back({"playTopmostAnimset", {{2, DT_AnimationSet, std::nullopt}}});
    dependentFuncs_.push_back({"playParticleFx", {{1, DT_Particles, std::nullopt}}});
    dependentFuncs_.push_back({"playParticleFxSet", {{1, DT_ParticleSet, std::nullopt}}});
    // Declared out of order: the parser sorts them.
    dependentFuncs_.push_back(
        {"messageBoxPicture", {{2, DT_Texture, std::nullopt}, {1, DT_Script, std::nullopt}}});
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

// include(path): runs another script in the calling state; a relative path
// is resolved against the running script.
int TestScriptContext::include(lua_State* luaState)
{
    if (!lua_isstring(luaState, 1))
    {
        ORB_LOG_ERROR("called with invalid arguments");
        return 0;
    }
    std::string path = lua_tostring(luaState, 1);
    contextOf(luaState).resolveScriptPath(path);
    if (path.size() < 4 || path.compare(path.size() - 4, 4, ".lua") != 0)
        path += ".lua";
    const std::unique_ptr<char[]> contents = PhysFsExt::stringFromFile(path.c_str());
    if (!contents)
        return 0;
    const std::string chunkName = "=" + path;
    if (luaL_loadbuffer(luaState, contents.get(), std::strlen(contents.get()), chunkName.c_str()) != 0 ||
        lua_pcall(luaState, 0, 0, 0) != 0)
    {
        ORB_LOG_ERROR("%s", lua_tostring(luaState, -1));
        lua_pop(luaState, 1);
    }
    return 0;
}

// print(...): the arguments through tostring, separated by tabs, as Lua's own.
int TestScriptContext::print(lua_State* luaState)
{
    const int count = lua_gettop(luaState);
    std::string text;
    lua_getglobal(luaState, "tostring");
    for (int i = 1; i <= count; ++i)
    {
        lua_pushvalue(luaState, -1);
        lua_pushvalue(luaState, i);
        lua_call(luaState, 1, 1);
        const char* piece = lua_tostring(luaState, -1);
        if (i > 1)
            text += '\t';
        text += piece ? piece : "?";
        lua_pop(luaState, 1);
    }
    lua_pop(luaState, 1);
    TestScriptContext& context = contextOf(luaState);
    std::lock_guard<std::mutex> lock(context.printedMutex_);
    context.printed_.push_back({std::this_thread::get_id(), context.getCurrentScriptName(), std::move(text)});
    return 0;
}
}
