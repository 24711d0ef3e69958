#pragma once

#include "gamecore/script_context.h"

#include <cstdint>
#include <string>

namespace Gamecore
{
class Model;
}

namespace FsmStates
{
// The script context the game's scripts run in: Lua's standard libraries
// without the file functions that would reach past the virtual file system,
// and include. The game's own functions come with the script layer.
class GameScriptContext : public Gamecore::ScriptContext
{
public:
    void registerScriptInterface(lua_State* luaState) override;
    void registerDependentFunctions() override;
    void refreshCachedState() override {}
    // The model's root path, "/", the name and ".loc".
    std::string resolveLocationPath(const std::string& locationName) override;

    // The model the scripts act on; none between games.
    void setModel(Gamecore::Model* model) { model_ = model; }
    Gamecore::Model* getModel() const { return model_; }

    std::uint32_t getFrameCounter() const { return frameCounter_; }
    void incrementFrameCounter() { ++frameCounter_; }

private:
    Gamecore::Model* model_ = nullptr;
    std::uint32_t frameCounter_ = 0;
};
}
