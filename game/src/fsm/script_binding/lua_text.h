#pragma once

#include <lua.hpp>

#include <string>

namespace ScriptBinding
{
// The text of a Lua string or number (which lua_isstring also accepts),
// embedded zeros kept; empty for other values.
inline std::string textAt(lua_State* luaState, int index)
{
    std::size_t length = 0;
    const char* text = lua_tolstring(luaState, index, &length);
    return text ? std::string(text, length) : std::string();
}
}
