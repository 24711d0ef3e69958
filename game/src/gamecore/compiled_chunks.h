#pragma once

#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

struct lua_State;

namespace Gamecore
{
// Lua chunks by name, compiled once and loaded again from their bytecode
// while their text reads the same: scripts run each in a fresh state are
// not parsed again on every run. A chunk that does not compile is not kept.
class CompiledChunks
{
public:
    // As luaL_loadbuffer: 0 with the chunk's function pushed, else Lua's
    // error code with its message pushed.
    int load(lua_State* luaState, std::string_view text, const std::string& chunkName);

private:
    struct Compiled
    {
        std::string text;
        std::string bytecode;
    };

    std::mutex lock_;
    std::unordered_map<std::string, Compiled> byName_;
};
}
