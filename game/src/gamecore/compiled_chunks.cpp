/*
 * Loads a Lua chunk from kept bytecode if its text is unchanged, else compiles and dumps it. The
 * lock covers the lookup and the store but not the compiling, so two threads may compile the same
 * chunk; the later store wins.
 */
#include "game/src/gamecore/compiled_chunks.h"

#include <lua.hpp>

namespace Gamecore
{
namespace
{
// Returning 0 lets lua_dump go on.
int appendBytes(lua_State*, const void* bytes, std::size_t size, void* into)
{
    static_cast<std::string*>(into)->append(static_cast<const char*>(bytes), size);
    return 0;
}
}

int CompiledChunks::load(lua_State* luaState, std::string_view text, const std::string& chunkName)
{
    {
        const std::lock_guard lock(lock_);
        const auto kept = byName_.find(chunkName);
        if (kept != byName_.end() && kept->second.text == text)
            // The dump keeps the chunk's name, so messages read as from the text.
            return luaL_loadbuffer(luaState, kept->second.bytecode.data(), kept->second.bytecode.size(),
                                   chunkName.c_str());
    }
    const int status = luaL_loadbuffer(luaState, text.data(), text.size(), chunkName.c_str());
    if (status != 0)
        return status;
    Compiled compiled{std::string(text), {}};
    // A failed dump only skips the keeping; the compiled function is still on the stack.
    if (lua_dump(luaState, appendBytes, &compiled.bytecode) != 0)
        return 0;
    const std::lock_guard lock(lock_);
    byName_.insert_or_assign(chunkName, std::move(compiled));
    return 0;
}
}
