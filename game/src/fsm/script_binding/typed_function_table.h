#pragma once

#include <string>
#include <vector>

struct lua_State;

namespace ScriptBinding
{
// Typed functions: several signatures under one Lua name, a call matched
// against them all by argument count and exact Lua type (a string only from
// a string, a number only from a number, a boolean only from a boolean).
// A call that matches none raises one Lua error listing the candidates; the
// error is raised from a frame that holds no C++ objects. The table is
// built once and registered on many Lua states: registering pushes one
// closure per name holding the target's address and the name's entry.
class TypedFunctionTable
{
public:
    // Calls the target with the arguments at 1..n of the Lua stack; answers
    // the count of pushed results, or -1 with an error message pushed.
    using Invoker = int (*)(lua_State* luaState, void* target);
    // Narrows which values of its Lua type a parameter takes.
    using Accepts = bool (*)(lua_State* luaState, int index);

    struct Argument
    {
        int luaType;
        const char* typeName; // as the candidates list shows it
        Accepts accepts;      // null: every value of the Lua type
    };

    struct Overload
    {
        std::vector<int> argTypes;       // Lua type tags, left to right
        std::vector<Accepts> argAccepts; // one per argument, null for any value
        std::string signature;           // "void name(string, bool)"
        Invoker invoke;
    };

    struct Function
    {
        std::string name;
        std::vector<Overload> overloads; // in the order of registration
    };

    // A name added again gains an overload; names keep the order of their
    // first addition.
    void add(const std::string& name, const char* resultTypeName, const std::vector<Argument>& arguments,
             Invoker invoke);

    // Stores every function in the state's global table.
    void registerInto(lua_State* luaState, void* target) const;

    const std::vector<Function>& getFunctions() const { return functions_; }
    const Function* findFunction(const std::string& name) const;

    // Whether the count values from first on would be taken by the overload.
    static bool matches(lua_State* luaState, const Overload& overload, int first, int count);

private:
    static int dispatch(lua_State* luaState);
    // The overload matching the call, or null.
    static const Overload* match(lua_State* luaState, const Function& function);
    static void pushNoMatchMessage(lua_State* luaState, const Function& function);

    std::vector<Function> functions_;
};
}
