#pragma once

#include <cstddef>

struct lua_State;

namespace Gamecore
{
// Memory for the short-lived Lua states scripts run in: the small blocks a
// state frees are kept, per thread, for the next state instead of going back
// to the C heap, whose bins the many runs of an entry would otherwise churn.
// A state must be closed on the thread that made it.
class LuaBlockPool
{
public:
    // As luaL_newstate, with the pool's allocator.
    static lua_State* newState();

private:
    static void* allocate(void* userData, void* block, std::size_t oldSize, std::size_t newSize);
    static int panic(lua_State* luaState);
};
}
