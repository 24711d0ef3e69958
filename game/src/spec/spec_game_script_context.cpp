#include "spec/spec_game_script_context.h"

#include "fsm/fsm_picked_inventory_items.h"
#include "fsm/game_base.h"
#include "spec/location/location.h"

#include "fini/fsm.h"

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

std::optional<std::string> SpecGameScriptContext::findItemAtCursor() const
{
    const Fini::StateBase* location = getGame().getFsm().findActiveState(&Location::getStateDescriptor());
    if (!location)
        return std::nullopt;
    return location->ancestor<Gameplay>().getPickedItems().getActiveItemName();
}

std::optional<Gamecore::Section*> SpecGameScriptContext::findLocationSection() const
{
    const Fini::StateBase* location = getGame().getFsm().findActiveState(&Location::getStateDescriptor());
    if (!location)
        return std::nullopt;
    const auto* locationBase = dynamic_cast<const LocationBase*>(location);
    if (!locationBase)
        return std::nullopt;
    return locationBase->getCurrentSection();
}
}
