#pragma once

#include "game/src/fsm/script_binding/caught_exception.h"
#include "game/src/fsm/script_binding/lua_text.h"
#include "game/src/fsm/script_binding/typed_function_table.h"

#include <lua.hpp>

#include <cmath>
#include <cstdint>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

namespace ScriptBinding
{
namespace Detail
{
// The Lua side of a C++ parameter: a number parameter takes a 32-bit float,
// as the game's functions do, or an unsigned int.
template <class T>
struct Parameter;

template <>
struct Parameter<float>
{
    static constexpr int luaType = LUA_TNUMBER;
    static constexpr const char* typeName = "float";
    static constexpr TypedFunctionTable::Accepts accepts = nullptr;
    static float read(lua_State* luaState, int index) { return static_cast<float>(lua_tonumber(luaState, index)); }
};

// Truncated toward zero to 64 bits, of which the low 32 are kept, so a
// negative number wraps. A number without a 64-bit integer part (not finite,
// or too large) is no match: converting it would be undefined.
template <>
struct Parameter<unsigned int>
{
    static constexpr int luaType = LUA_TNUMBER;
    static constexpr const char* typeName = "unsigned int";
    static bool accepts(lua_State* luaState, int index)
    {
        const lua_Number number = lua_tonumber(luaState, index);
        return std::isfinite(number) && number >= -0x1p63 && number < 0x1p63;
    }
    static unsigned int read(lua_State* luaState, int index)
    {
        const auto whole = static_cast<std::int64_t>(lua_tonumber(luaState, index));
        return static_cast<unsigned int>(static_cast<std::uint64_t>(whole));
    }
};

template <>
struct Parameter<bool>
{
    static constexpr int luaType = LUA_TBOOLEAN;
    static constexpr const char* typeName = "bool";
    static constexpr TypedFunctionTable::Accepts accepts = nullptr;
    static bool read(lua_State* luaState, int index) { return lua_toboolean(luaState, index) != 0; }
};

template <>
struct Parameter<std::string>
{
    static constexpr int luaType = LUA_TSTRING;
    static constexpr const char* typeName = "string";
    static constexpr TypedFunctionTable::Accepts accepts = nullptr;
    static std::string read(lua_State* luaState, int index) { return textAt(luaState, index); }
};

// How the candidates list names a result type.
template <class T>
constexpr const char* resultTypeName()
{
    if constexpr (std::is_void_v<T>)
        return "void";
    else if constexpr (std::is_same_v<T, bool>)
        return "bool";
    else if constexpr (std::is_same_v<T, float>)
        return "float";
    else if constexpr (std::is_same_v<T, unsigned int>)
        return "unsigned int";
    else
    {
        static_assert(std::is_same_v<T, std::string>, "a result type the binder can name");
        return "string";
    }
}

inline void pushResult(lua_State* luaState, bool value)
{
    lua_pushboolean(luaState, value ? 1 : 0);
}
inline void pushResult(lua_State* luaState, const std::string& value)
{
    lua_pushlstring(luaState, value.data(), value.size());
}
template <class T, std::enable_if_t<std::is_arithmetic_v<T> && !std::is_same_v<T, bool>, int> = 0>
void pushResult(lua_State* luaState, T value)
{
    lua_pushnumber(luaState, static_cast<lua_Number>(value));
}

template <class Member>
struct MemberTraits;

template <class Class_, class Result_, class... Args>
struct MemberTraits<Result_ (Class_::*)(Args...)>
{
    using Class = Class_;
    using Result = Result_;
    static constexpr std::size_t arity = sizeof...(Args);
    template <std::size_t I>
    using Arg = std::remove_cv_t<std::remove_reference_t<std::tuple_element_t<I, std::tuple<Args...>>>>;
};

template <class Target, auto Member, std::size_t... I>
int invoke(lua_State* luaState, void* target, std::index_sequence<I...>)
{
    using Traits = MemberTraits<decltype(Member)>;
    auto* self = static_cast<typename Traits::Class*>(static_cast<Target*>(target));
    // A C++ exception never crosses into Lua: it becomes the call's Lua error.
    try
    {
        if constexpr (std::is_void_v<typename Traits::Result>)
        {
            (self->*Member)(Parameter<typename Traits::template Arg<I>>::read(luaState, static_cast<int>(I) + 1)...);
            return 0;
        }
        else
        {
            pushResult(luaState, (self->*Member)(Parameter<typename Traits::template Arg<I>>::read(
                                     luaState, static_cast<int>(I) + 1)...));
            return 1;
        }
    }
    catch (...)
    {
        const std::string text = caughtExceptionText();
        lua_pushlstring(luaState, text.data(), text.size());
        return -1;
    }
}

template <class Target, auto Member>
int invokeMember(lua_State* luaState, void* target)
{
    return invoke<Target, Member>(luaState, target, std::make_index_sequence<MemberTraits<decltype(Member)>::arity>());
}

template <auto Member, std::size_t... I>
std::vector<TypedFunctionTable::Argument> arguments(std::index_sequence<I...>)
{
    using Traits = MemberTraits<decltype(Member)>;
    return {{Parameter<typename Traits::template Arg<I>>::luaType,
             Parameter<typename Traits::template Arg<I>>::typeName,
             Parameter<typename Traits::template Arg<I>>::accepts}...};
}
}

// Typed functions bound to members of Target or of a class derived from it:
//   table.def<&Context::gotoState>("gotoState");
// The table is meant to be built once and registered on each new state with
// the live target.
template <class Target>
class TypedFunctions : public TypedFunctionTable
{
public:
    template <auto Member>
    TypedFunctions& def(const std::string& name)
    {
        using Traits = Detail::MemberTraits<decltype(Member)>;
        static_assert(std::is_base_of_v<Target, typename Traits::Class>, "a member of the target");
        add(name, Detail::resultTypeName<std::remove_cv_t<std::remove_reference_t<typename Traits::Result>>>(),
            Detail::arguments<Member>(std::make_index_sequence<Traits::arity>()),
            &Detail::invokeMember<Target, Member>);
        return *this;
    }

    void registerInto(lua_State* luaState, Target& target) const
    {
        TypedFunctionTable::registerInto(luaState, static_cast<void*>(&target));
    }
};
}
