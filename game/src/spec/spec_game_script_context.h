#pragma once

#include "fsm/fsm_game_script_context.h"

namespace FsmStates
{
// The product's script context. It will add the product's own functions and
// dependent functions after the game's; for now it adds none.
class SpecGameScriptContext : public GameScriptContext
{
public:
    explicit SpecGameScriptContext(GameBase& game);

    void registerScriptInterface(lua_State* luaState) override;
    void registerDependentFunctions() override;

protected:
    // From the picked items of the gameplay state around the active location.
    std::optional<std::string> findItemAtCursor() const override;
    // The current section of the active location state.
    std::optional<Gamecore::Section*> findLocationSection() const override;
};
}
