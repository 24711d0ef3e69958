#include "game/src/gamecore/lua_block_pool.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <cstdio>
#include <memory>
#include <string>

namespace
{
using StatePtr = std::unique_ptr<lua_State, void (*)(lua_State*)>;

StatePtr pooledState()
{
    StatePtr state(Gamecore::LuaBlockPool::newState(), lua_close);
    if (state)
        luaL_openlibs(state.get());
    return state;
}

// Tables grown and shrunk through every kept size and past them, and strings
// of every length, read back whole in states made one after another on the
// blocks the last one freed.
TEST(LuaBlockPoolTest, BlocksMovedBetweenSizesKeepWhatTheyHeld)
{
    const char* script = R"(
        local sum, t = 0, {}
        for i = 1, 300 do t[i] = i end
        for i = 300, 1, -1 do sum = sum + t[i]; t[i] = nil end
        local h = {}
        for i = 1, 200 do h['k' .. i] = i end
        for i = 1, 200 do sum = sum + h['k' .. i] end
        local s = ''
        for i = 1, 700 do s = s .. string.char(65 + i % 26) end
        for i = 1, 700 do if s:byte(i) ~= 65 + i % 26 then error('byte ' .. i) end end
        result = sum
    )";
    struct Case
    {
        const char* what;
        bool closeFirst;
    };
    const Case cases[] = {{"a first state", false}, {"a state on freed blocks", true}, {"again", true}};
    StatePtr earlier(nullptr, lua_close);
    for (const Case& c : cases)
    {
        if (c.closeFirst)
            earlier.reset();
        StatePtr state = pooledState();
        ASSERT_TRUE(state) << c.what;
        ASSERT_EQ(luaL_dostring(state.get(), script), 0) << c.what << ": " << lua_tostring(state.get(), -1);
        lua_getglobal(state.get(), "result");
        EXPECT_EQ(lua_tointeger(state.get(), -1), 300 * 301 / 2 + 200 * 201 / 2) << c.what;
        earlier = std::move(state);
    }
}

#if defined(__SANITIZE_ADDRESS__)
#define ORB_ADDRESS_CHECKS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ORB_ADDRESS_CHECKS 1
#endif
#endif

// A string read after its state is closed lies in a block the pool keeps:
// the address checks still call that a use after free.
TEST(LuaBlockPoolDeathTest, AKeptBlockIsOutOfBoundsUntilTakenAgain)
{
#ifndef ORB_ADDRESS_CHECKS
    GTEST_SKIP() << "built without the address checks";
#else
    EXPECT_DEATH(
        {
            StatePtr state = pooledState();
            lua_pushstring(state.get(), "short enough for a kept block");
            const char* text = lua_tostring(state.get(), -1);
            state.reset();
            std::printf("%c\n", text[0]);
        },
        "use-after-poison");
#endif
}
}
