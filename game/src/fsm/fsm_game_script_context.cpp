#include "fsm/fsm_game_script_context.h"

#include "gamecore/model.h"

#include <lua.hpp>

namespace FsmStates
{
namespace
{
void openLibrary(lua_State* luaState, lua_CFunction open, const char* name)
{
    lua_pushcfunction(luaState, open);
    lua_pushstring(luaState, name);
    lua_call(luaState, 1, 0);
}
}

void GameScriptContext::registerScriptInterface(lua_State* luaState)
{
    openLibrary(luaState, luaopen_base, "");
    openLibrary(luaState, luaopen_table, LUA_TABLIBNAME);
    openLibrary(luaState, luaopen_string, LUA_STRLIBNAME);
    openLibrary(luaState, luaopen_math, LUA_MATHLIBNAME);
    // The base library's loaders would read past the virtual file system;
    // scripts reach other scripts through include alone.
    for (const char* name : {"dofile", "loadfile"})
    {
        lua_pushnil(luaState);
        lua_setglobal(luaState, name);
    }
    registerInclude(luaState);
}

void GameScriptContext::registerDependentFunctions()
{
}

std::string GameScriptContext::resolveLocationPath(const std::string& locationName)
{
    return (model_ ? model_->getRootPath() : std::string()) + "/" + locationName + ".loc";
}
}
