/*
 * Groups C++ functions by Lua name and turns each Lua call into the first overload that fits its
 * arguments. Adding builds the entries and their printable signatures; registering hands a Lua
 * state closures that point straight at those entries. So additions must come before registration,
 * and the table must outlive the closures. At call time dispatch does the matching, runs the
 * invoker and raises the error.
 */
#include "game/src/fsm/script_binding/typed_function_table.h"

#include <lua.hpp>

#include <algorithm>

namespace ScriptBinding
{
void TypedFunctionTable::add(const std::string& name, const char* resultTypeName,
                             const std::vector<Argument>& arguments, Invoker invoke)
{
    auto found = std::find_if(functions_.begin(), functions_.end(),
                              [&name](const Function& function) { return function.name == name; });
    if (found == functions_.end())
    {
        functions_.push_back({name, {}});
        // The push may move the vector's storage, so the iterator is taken afresh.
        found = functions_.end() - 1;
    }
    Overload overload{{}, {}, std::string(resultTypeName) + " " + name + "(", invoke};
    for (const Argument& argument : arguments)
    {
        // argTypes grows only after this test, so no comma precedes the first argument.
        if (!overload.argTypes.empty())
            overload.signature += ", ";
        overload.signature += argument.typeName;
        overload.argTypes.push_back(argument.luaType);
        overload.argAccepts.push_back(argument.accepts);
    }
    overload.signature += ")";
    found->overloads.push_back(std::move(overload));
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
        // The closure keeps a bare address, which a later add that reallocates functions_ would
        // leave dangling. The const_cast only satisfies Lua's void pointer; dispatch reads the
        // entry as const again.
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
    // A failed invoker and a failed match both leave their message on top of the stack, where
    // lua_error takes it.
    if (results < 0)
        return lua_error(luaState);
    return results;
}

bool TypedFunctionTable::matches(lua_State* luaState, const Overload& overload, int first, int count)
{
    if (static_cast<int>(overload.argTypes.size()) != count)
        return false;
    for (int i = 0; i < count; ++i)
    {
        const int index = first + i;
        if (lua_type(luaState, index) != overload.argTypes[i])
            return false;
        if (overload.argAccepts[i] && !overload.argAccepts[i](luaState, index))
            return false;
    }
    return true;
}

const TypedFunctionTable::Overload* TypedFunctionTable::match(lua_State* luaState, const Function& function)
{
    const int count = lua_gettop(luaState);
    // The first fit wins, so order matters: with an unsigned int overload added before a float
    // one, 2.5 goes to the unsigned int.
    for (const Overload& overload : function.overloads)
        if (matches(luaState, overload, 1, count))
            return &overload;
    return nullptr;
}

void TypedFunctionTable::pushNoMatchMessage(lua_State* luaState, const Function& function)
{
    std::string message = "No matching overload found, candidates:";
    for (const Overload& overload : function.overloads)
        message += "\n" + overload.signature;
    // Lua copies the bytes, so the string can be destroyed on return, before dispatch raises the
    // error.
    lua_pushlstring(luaState, message.data(), message.size());
}
}
