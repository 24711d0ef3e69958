#pragma once

#include "game/src/gamecore/script_context.h"

#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace GamecoreTest
{
// The smallest context scripts run in: Lua's base, math and string libraries,
// include through the virtual file system and a print that keeps each line
// with the thread and the script it came from. Its dependent functions stand
// for the game's: one per dependency type.
class TestScriptContext : public Gamecore::ScriptContext
{
public:
    struct PrintedLine
    {
        std::thread::id thread;
        std::string script;
        std::string text;
    };

    void registerScriptInterface(lua_State* luaState) override;
    void registerDependentFunctions() override;
    std::string resolveLocationPath(const std::string& locationName) override;

    std::vector<PrintedLine> printed() const;
    // The texts printed on the calling thread, in order.
    std::vector<std::string> printedHere() const;
    void clearPrinted();

private:
    static int print(lua_State* luaState);

    mutable std::mutex printedMutex_;
    std::vector<PrintedLine> printed_;
};
}
