#pragma once

#include <string>
#include <vector>

struct lua_State;

namespace ScriptBinding
{
// Typed functions: several signatures under one Lua name, a call matched
// against them all by argument count and exact Lua type (a string only from
// a string, a number only from a number, a boolean only from a boolean).
// A call that matches none raises one Lua error naming the function; the
// error is raised from a frame that holds no C++ objects. The table is
// built once and registered on many Lua states: registering pushes one
// closure per name holding the target's address and the name's entry.
class TypedFunctionTable
{
public:
    // Calls the target with the arguments at 1..n of the Lua stack; answers
    // the count of pushed results, or -1 with an error message pushed.
    using Invoker = int (*)(lua_State* luaState, void* target);

    struct Overload
    {
        std::vector<int> argTypes; // Lua type tags, left to right
        Invoker invoke;
    };

    struct Function
    {
        std::string name;
        std::vector<Overload> overloads; // in the order of registration
    };

    // A name added again gains an overload; names keep the order of their
    // first addition.
    void add(const std::string& name, std::vector<int> argTypes, Invoker invoke);

    // Stores every function in the state's global table.
    void registerInto(lua_State* luaState, void* target) const;

    const std::vector<Function>& getFunctions() const { return functions_; }
    const Function* findFunction(const std::string& name) const;

private:
    static int dispatch(lua_State* luaState);
    // The overload matching the call, or null.
    static const Overload* match(lua_State* luaState, const Function& function);
    static void pushNoMatchMessage(lua_State* luaState, const Function& function);

    std::vector<Function> functions_;
};
}
