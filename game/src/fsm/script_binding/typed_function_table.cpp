#include "fsm/script_binding/typed_function_table.h"

#include <lua.hpp>

#include <algorithm>

namespace ScriptBinding
{
namespace
{
std::string signatureText(lua_State* luaState, const std::string& name, const std::vector<int>& types)
{
    std::string text = name + "(";
    for (std::size_t i = 0; i < types.size(); ++i)
    {
        if (i > 0)
            text += ", ";
        text += lua_typename(luaState, types[i]);
    }
    return text + ")";
}
}

void TypedFunctionTable::add(const std::string& name, std::vector<int> argTypes, Invoker invoke)
{
    auto found = std::find_if(functions_.begin(), functions_.end(),
                              [&name](const Function& function) { return function.name == name; });
    if (found == functions_.end())
    {
        functions_.push_back({name, {}});
        found = functions_.end() - 1;
    }
    found->overloads.push_back({std::move(argTypes), invoke});
}

const TypedFunctionTable::Function* TypedFunctionTable::findFunction(const std::string& name) const
{
    const auto found = std::find_if(functions_.begin(), functions_.end(),
                                    [&name](const Function& function) { return function.name == name; });
    return found == functions_.end() ? nullptr : &*found;
}

void TypedFunctionTable::registerInto(lua_State* luaState, void* target) const
{
    for (const Function& function : functions_)
    {
        lua_pushlightuserdata(luaState, target);
        lua_pushlightuserdata(luaState, const_cast<Function*>(&function));
        lua_pushcclosure(luaState, &TypedFunctionTable::dispatch, 2);
        lua_setfield(luaState, LUA_GLOBALSINDEX, function.name.c_str());
    }
}

// Holds only pointers and ints, so raising here leaves nothing undestroyed
// whatever way the Lua library unwinds.
int TypedFunctionTable::dispatch(lua_State* luaState)
{
    void* target = lua_touserdata(luaState, lua_upvalueindex(1));
    const auto* function = static_cast<const Function*>(lua_touserdata(luaState, lua_upvalueindex(2)));
    const Overload* overload = match(luaState, *function);
    int results = -1;
    if (overload)
        results = overload->invoke(luaState, target);
    else
        pushNoMatchMessage(luaState, *function);
    if (results < 0)
        return lua_error(luaState);
    return results;
}

const TypedFunctionTable::Overload* TypedFunctionTable::match(lua_State* luaState, const Function& function)
{
    const int count = lua_gettop(luaState);
    for (const Overload& overload : function.overloads)
    {
        if (static_cast<int>(overload.argTypes.size()) != count)
            continue;
        bool matches = true;
        for (int i = 0; i < count && matches; ++i)
            matches = lua_type(luaState, i + 1) == overload.argTypes[i];
        if (matches)
            return &overload;
    }
    return nullptr;
}

void TypedFunctionTable::pushNoMatchMessage(lua_State* luaState, const Function& function)
{
    std::vector<int> given;
    for (int i = 1; i <= lua_gettop(luaState); ++i)
        given.push_back(lua_type(luaState, i));
    std::string message = "no signature of " + function.name + " matches the call " +
                          signatureText(luaState, function.name, given) + "; candidates:";
    for (const Overload& overload : function.overloads)
        message += " " + signatureText(luaState, function.name, overload.argTypes);
    luaL_where(luaState, 1);
    lua_pushlstring(luaState, message.data(), message.size());
    lua_concat(luaState, 2);
}
}
