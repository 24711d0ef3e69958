#include "spec/spec_game_script_context.h"

namespace FsmStates
{
SpecGameScriptContext::SpecGameScriptContext(GameBase& game) : GameScriptContext(game) {}

void SpecGameScriptContext::registerScriptInterface(lua_State* luaState)
{
    GameScriptContext::registerScriptInterface(luaState);
}

void SpecGameScriptContext::registerDependentFunctions()
{
    GameScriptContext::registerDependentFunctions();
}
}
