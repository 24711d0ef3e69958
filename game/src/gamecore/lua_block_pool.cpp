#include "game/src/gamecore/lua_block_pool.h"

#include <lua.hpp>
#include <sanitizer/asan_interface.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace Gamecore
{
namespace
{
// Blocks up to this many grains are kept, each in the list of its grains.
constexpr std::size_t grain = 16;
constexpr std::size_t classes = 32;
constexpr std::size_t largestKept = grain * classes;

struct FreeBlock
{
    FreeBlock* next;
};

struct FreeLists
{
    std::array<FreeBlock*, classes> heads{};

    FreeLists() = default;
    FreeLists(const FreeLists&) = delete;
    FreeLists& operator=(const FreeLists&) = delete;
    ~FreeLists()
    {
        for (FreeBlock* head : heads)
            while (head)
                std::free(std::exchange(head, head->next));
    }
};

thread_local FreeLists freeLists;

std::size_t classOf(std::size_t size)
{
    return (size + grain - 1) / grain - 1;
}

void* take(std::size_t size)
{
    if (size > largestKept)
        return std::malloc(size);
    const std::size_t kind = classOf(size);
    if (FreeBlock* block = freeLists.heads[kind])
    {
        ASAN_UNPOISON_MEMORY_REGION(block, (kind + 1) * grain);
        freeLists.heads[kind] = block->next;
        return block;
    }
    return std::malloc((kind + 1) * grain);
}

void give(void* block, std::size_t size)
{
    if (size > largestKept)
    {
        std::free(block);
        return;
    }
    auto* freed = static_cast<FreeBlock*>(block);
    const std::size_t kind = classOf(size);
    freed->next = freeLists.heads[kind];
    freeLists.heads[kind] = freed;
    // A kept block stays out of bounds until it is taken again, so the
    // address checks still see a use after its state freed it; its link
    // stays readable for the leak checks, which skip what is out of bounds.
    ASAN_POISON_MEMORY_REGION(freed + 1, (kind + 1) * grain - sizeof(FreeBlock));
}
}

lua_State* LuaBlockPool::newState()
{
    lua_State* luaState = lua_newstate(&LuaBlockPool::allocate, nullptr);
    if (luaState)
        lua_atpanic(luaState, &LuaBlockPool::panic);
    return luaState;
}

void* LuaBlockPool::allocate(void*, void* block, std::size_t oldSize, std::size_t newSize)
{
    if (newSize == 0)
    {
        if (block)
            give(block, oldSize);
        return nullptr;
    }
    if (!block)
        return take(newSize);
    if (oldSize > largestKept && newSize > largestKept)
        return std::realloc(block, newSize);
    if (oldSize <= largestKept && newSize <= largestKept && classOf(oldSize) == classOf(newSize))
        return block;
    void* moved = take(newSize);
    if (!moved)
        // Lua counts on a block that shrinks staying where it is; it is
        // at least as large as it is now taken for.
        return newSize <= oldSize ? block : nullptr;
    std::memcpy(moved, block, std::min(oldSize, newSize));
    give(block, oldSize);
    return moved;
}

int LuaBlockPool::panic(lua_State* luaState)
{
    const char* message = lua_tostring(luaState, -1);
    std::fprintf(stderr, "PANIC: unprotected error in call to Lua API (%s)\n", message ? message : "?");
    return 0;
}
}
