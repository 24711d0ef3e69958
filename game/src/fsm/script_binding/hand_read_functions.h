#pragma once

#include "game/src/fsm/script_binding/caught_exception.h"
#include "engine/internals/logger/logger.h"

#include <lua.hpp>

#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace ScriptBinding
{
namespace Detail
{
template <class Member>
struct HandReadMember;

template <class Class_>
struct HandReadMember<int (Class_::*)(lua_State*)>
{
    using Class = Class_;
};
}

// Hand-read functions: plain Lua C functions without upvalues, each
// forwarding the Lua state to a member of the live instance (*Instance) and
// answering that member's count of pushed results. The members read their
// arguments themselves and never raise; a C++ exception of any kind is
// caught at the edge and logged.
//   functions.def<&Context::startTimer>("startTimer");
template <class Target, Target* const* Instance>
class HandReadFunctions
{
public:
    template <auto Member>
    HandReadFunctions& def(const std::string& name)
    {
        functions_.emplace_back(name, &forward<Member>);
        return *this;
    }

    // Stores every function in the state's global table.
    void registerInto(lua_State* luaState) const
    {
        for (const auto& [name, function] : functions_)
        {
            lua_pushcclosure(luaState, function, 0);
            lua_setfield(luaState, LUA_GLOBALSINDEX, name.c_str());
        }
    }

    const std::vector<std::pair<std::string, lua_CFunction>>& getFunctions() const { return functions_; }

    // The plain C function of a member; also used for metamethods.
    template <auto Member>
    static int forward(lua_State* luaState)
    {
        using Class = typename Detail::HandReadMember<decltype(Member)>::Class;
        static_assert(std::is_base_of_v<Target, Class>, "a member of the target");
        Target* target = *Instance;
        ORB_CHECK(target);
        if (!target)
            return 0;
        try
        {
            return (static_cast<Class*>(target)->*Member)(luaState);
        }
        catch (...)
        {
            ORB_LOG_ERROR("%s", caughtExceptionText().c_str());
            return 0;
        }
    }

private:
    std::vector<std::pair<std::string, lua_CFunction>> functions_;
};
}
