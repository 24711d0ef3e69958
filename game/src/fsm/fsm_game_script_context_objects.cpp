// The script functions that steer explore objects: state changes, timers,
// cursor and tooltip overrides post events that the game state applies after
// the running dispatch; the questions read the model at once.
#include "game/src/fsm/fsm_game_script_context.h"

#include "game/src/fsm/game_base.h"
#include "game/src/fsm/game_events.h"
#include "game/src/fsm/location/location_events.h"
#include "game/src/fsm/script_binding/lua_text.h"
#include "game/src/gamecore/explore.h"
#include "game/src/gamecore/explore_object.h"
#include "game/src/gamecore/explore_object_state.h"
#include "game/src/gamecore/location_base.h"
#include "game/src/gamecore/model.h"

#include "fini/fsm.h"
#include "engine/internals/logger/logger.h"

#include <lua.hpp>

#include <optional>
#include <string>

namespace FsmStates
{
namespace
{
using Gamecore::Sections::ExploreObject;
using Gamecore::Sections::ExploreObjectHandle;
using Gamecore::Sections::ExploreObjectState;
}

// The object is looked up during the call but the change is posted, so isInState in the same
// script still sees the old state. The state name is not checked here. The prefix holds both
// arguments, so a message logged during the call shows which request it belongs to.
void GameScriptContext::gotoState(const std::string& objectPath, const std::string& stateName)
{
    LoggerPrefix prefix("gotoState(%s, %s)", objectPath.c_str(), stateName.c_str());
    if (ExploreObject* object = getLoggedExploreObject(objectPath))
        game_.postEvent(GameEvents::GotoObjectState(ExploreObjectHandle(*object), stateName, false));
}

// Same path as gotoState; the true at the end of the event is the sole difference in what is
// posted.
void GameScriptContext::forceGotoState(const std::string& objectPath, const std::string& stateName)
{
    LoggerPrefix prefix("forceGotoState(%s, %s)", objectPath.c_str(), stateName.c_str());
    if (ExploreObject* object = getLoggedExploreObject(objectPath))
        game_.postEvent(GameEvents::GotoObjectState(ExploreObjectHandle(*object), stateName, true));
}

// Arguments are the object, the timer's name and the seconds. Text that reads as a number is
// accepted for the time, and its range is not checked here.
int GameScriptContext::startTimer(lua_State* luaState)
{
    ORB_SCRIPT_FUNCTION_PREFIX();
    if (!lua_isstring(luaState, 1) || !lua_isstring(luaState, 2) || !lua_isnumber(luaState, 3))
    {
        ORB_LOG_ERROR("%s", invalidParameters);
        return 0;
    }
    const std::string objectPath = ScriptBinding::textAt(luaState, 1);
    const std::string timerName = ScriptBinding::textAt(luaState, 2);
    const float seconds = static_cast<float>(lua_tonumber(luaState, 3));
    // The script's name is taken now and stored in the event, since another script may be current
    // by the time the event is handled. The handle likewise stands in for the raw pointer.
    if (ExploreObject* object = getLoggedExploreObject(objectPath))
        game_.postEvent(
            GameEvents::StartObjectTimer(getCurrentScriptName(), ExploreObjectHandle(*object), timerName, seconds));
    return 0;
}

// Nothing is asked about the timer itself, so a name the object does not have is posted like any
// other. Until the event is applied, hasTimer still reports a running timer.
int GameScriptContext::discardTimer(lua_State* luaState)
{
    ORB_SCRIPT_FUNCTION_PREFIX();
    if (!lua_isstring(luaState, 1) || !lua_isstring(luaState, 2))
    {
        ORB_LOG_ERROR("%s", invalidParameters);
        return 0;
    }
    const std::string objectPath = ScriptBinding::textAt(luaState, 1);
    const std::string timerName = ScriptBinding::textAt(luaState, 2);
    if (ExploreObject* object = getLoggedExploreObject(objectPath))
        game_.postEvent(GameEvents::DiscardObjectTimer(ExploreObjectHandle(*object), timerName));
    return 0;
}

void GameScriptContext::discardAllTimers(const std::string& objectPath)
{
    ORB_SCRIPT_FUNCTION_PREFIX();
    if (ExploreObject* object = getLoggedExploreObject(objectPath))
        game_.postEvent(GameEvents::DiscardAllObjectTimers(ExploreObjectHandle(*object)));
}

// False means either that the object was not found or that it has no such timer. The model is read
// at once, so a timer started earlier in the same script is not seen yet.
bool GameScriptContext::hasTimer(const std::string& objectPath, const std::string& timerName)
{
    ORB_SCRIPT_FUNCTION_PREFIX();
    const ExploreObject* object = getLoggedExploreObject(objectPath);
    return object && object->hasTimer(timerName);
}

int GameScriptContext::setCursor(lua_State* luaState)
{
    ORB_SCRIPT_FUNCTION_PREFIX();
    if (!lua_isstring(luaState, 1) || !lua_isstring(luaState, 2))
    {
        ORB_LOG_ERROR("%s", invalidParameters);
        return 0;
    }
    const std::string objectPath = ScriptBinding::textAt(luaState, 1);
    // An empty name is an override too: scripts cannot remove one.
    std::string cursor = ScriptBinding::textAt(luaState, 2);
    if (ExploreObject* object = getLoggedExploreObject(objectPath))
        game_.postEvent(GameEvents::SetObjectCursor(ExploreObjectHandle(*object), std::move(cursor)));
    return 0;
}

// The second argument has to be a text even to remove the tooltip: nil is refused as invalid, and
// "" does the removing.
int GameScriptContext::setTooltip(lua_State* luaState)
{
    ORB_SCRIPT_FUNCTION_PREFIX();
    if (!lua_isstring(luaState, 1) || !lua_isstring(luaState, 2))
    {
        ORB_LOG_ERROR("%s", invalidParameters);
        return 0;
    }
    const std::string objectPath = ScriptBinding::textAt(luaState, 1);
    std::string id = ScriptBinding::textAt(luaState, 2);
    // An empty id takes the current state's tooltip away.
    std::optional<std::string> tooltip;
    // With "door_tip" the event carries that id. With "" the optional stays absent, which is the
    // form in which the removal reaches the handler.
    if (!id.empty())
        tooltip = std::move(id);
    if (ExploreObject* object = getLoggedExploreObject(objectPath))
        game_.postEvent(GameEvents::SetObjectTooltip(ExploreObjectHandle(*object), std::move(tooltip)));
    return 0;
}

// One boolean is pushed on every path, so bad arguments and a missing object also read as false.
int GameScriptContext::isInState(lua_State* luaState)
{
    ORB_SCRIPT_FUNCTION_PREFIX();
    bool inState = false;
    if (!lua_isstring(luaState, 1) || !lua_isstring(luaState, 2))
        ORB_LOG_ERROR("%s", invalidParameters);
    else if (const ExploreObject* object = getLoggedExploreObject(ScriptBinding::textAt(luaState, 1)))
    {
        // An object that is changing state has no stable one. During a change from "closed" to
        // "open" the answer is therefore false for both names, and a false for one state does not
        // prove that the object is in another.
        const ExploreObjectState* state = object->getCurrentStateIfStable();
        inState = state && state->getName() == ScriptBinding::textAt(luaState, 2);
    }
    lua_pushboolean(luaState, inState ? 1 : 0);
    return 1;
}

// Three kinds of answer are possible: false for bad arguments or a missing object, "__unknown__"
// for an object without a stable state, and otherwise the state's name. A script that only tests
// for truth takes "__unknown__" for a real state.
int GameScriptContext::getStateName(lua_State* luaState)
{
    ORB_SCRIPT_FUNCTION_PREFIX();
    const ExploreObject* object = nullptr;
    if (!lua_isstring(luaState, 1))
        ORB_LOG_ERROR("%s", invalidParameters);
    else
        object = getLoggedExploreObject(ScriptBinding::textAt(luaState, 1));
    if (!object)
    {
        lua_pushboolean(luaState, 0);
        return 1;
    }
    const ExploreObjectState* state = object->getCurrentStateIfStable();
    if (state)
        lua_pushlstring(luaState, state->getName().data(), state->getName().size());
    else
        lua_pushliteral(luaState, "__unknown__");
    return 1;
}

// Walks from the model through the current location and section to the explore part. Each missing
// step logs its own message and answers false, so the log tells where the walk ended.
bool GameScriptContext::isAnyObjectHintAvailable()
{
    ORB_SCRIPT_FUNCTION_PREFIX();
    Gamecore::Model* model = findModel();
    // A missing model is folded into a missing location and gives the same message. Once past the
    // test below, the model is known to exist, which is why it is used without another check.
    Gamecore::LocationBase* location = model ? model->getLocation(model->getCurrentLocationName()) : nullptr;
    if (!location)
    {
        ORB_LOG_ERROR("no current location");
        return false;
    }
    const std::optional<std::string>& sectionName = model->getCurrentSectionName();
    if (!sectionName)
    {
        ORB_LOG_ERROR("no current section");
        return false;
    }
    Gamecore::Section* section = location->getSection(*sectionName);
    if (!section)
    {
        ORB_LOG_ERROR("current section '%s' not found", sectionName->c_str());
        return false;
    }
    const Gamecore::Sections::Explore* explore = section->getExplore();
    if (!explore)
    {
        ORB_LOG_ERROR("current section '%s' is not explore", sectionName->c_str());
        return false;
    }
    // The visit has no early end here, so the result is collected with "or": once true it stays
    // true whatever the later objects say. Answers of no, yes, no give true, and a section without
    // objects gives false. An object without a stable state adds nothing.
    bool available = false;
    explore->forEachObject([&available](ExploreObject& object) {
        const ExploreObjectState* state = object.getCurrentStateIfStable();
        available = available || (state && state->getHintBottlePriority());
    });
    return available;
}

bool GameScriptContext::isMouseOverObject(const std::string& objectPath)
{
    ORB_SCRIPT_FUNCTION_PREFIX();
    const ExploreObject* object = getLoggedExploreObject(objectPath);
    // This early return is needed for the right answer: with nothing under the mouse the hovered
    // pointer is null as well, and comparing two nulls would report a hit for an object that does
    // not exist.
    if (!object)
        return false;
    // Asked at once: without an explore state (no location, a mini-game)
    // nobody answers and the pointer stays empty.
    ExploreObject* hovered = nullptr;
    // The event carries the address of a local variable, so it has to be processed before this
    // function returns. Posting it like the other events would leave the handler writing to a
    // variable that is gone.
    game_.getFsm().processEvent(LocationEvents::GetHoverExploreObject(&hovered));
    return hovered == object;
}
}
