// The script functions that move the player between sections and locations,
// ask where the player is, run hidden-object rounds, lock the controls and
// hold the game paused. Moves, rounds and locks are posted for the location
// to apply after the dispatch; the questions and the pause count use the
// model at once.
#include "game/src/fsm/fsm_game_script_context.h"

#include "game/src/fsm/fsm_events.h"
#include "game/src/fsm/game_base.h"
#include "game/src/fsm/game_events.h"
#include "game/src/fsm/hud/hud_events.h"
#include "game/src/fsm/location/location_events.h"
#include "game/src/fsm/script_binding/lua_text.h"
#include "game/src/gamecore/explore.h"
#include "game/src/gamecore/explore_hob_link.h"
#include "game/src/gamecore/explore_hob_link_group.h"
#include "game/src/gamecore/explore_hob_link_object.h"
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
// A flag argument: its value when the script passed a boolean, else the default.
bool flagAt(lua_State* luaState, int index, bool fallback)
{
    // Only a real boolean counts: an omitted argument, nil or a number such as 0 gives the
    // fallback. lua_toboolean alone would read an omitted crossfade flag as false, though
    // gotoLocation wants it true by default.
    return lua_type(luaState, index) == LUA_TBOOLEAN ? lua_toboolean(luaState, index) != 0 : fallback;
}
}

// Takes a section name and an optional first-enter flag. No value goes back to Lua, so a refused
// move shows only in the log.
int GameScriptContext::gotoSection(lua_State* luaState)
{
    ORB_SCRIPT_FUNCTION_PREFIX();
    if (!lua_isstring(luaState, 1))
    {
        ORB_LOG_ERROR("%s", invalidParameters);
        return 0;
    }
    const std::string name = ScriptBinding::textAt(luaState, 1);
    Gamecore::Model* model = findLoggedModel();
    if (!model)
        return 0;
    // The model's section changes only when the posted event is handled, so two calls in one
    // dispatch are both compared with the same old section. A move to the current section is
    // dropped without an error.
    const std::optional<std::string>& current = model->getCurrentSectionName();
    if (current && *current == name)
        return 0;
    const bool firstEnter = flagAt(luaState, 2, false);
    // The section is looked up only in the current location; one that belongs to another location
    // is reported as not found and nothing is posted.
    const Gamecore::LocationBase* location = model->getLocation(model->getCurrentLocationName());
    if (!location || !location->getSection(name))
    {
        ORB_LOG_ERROR("section '%s' not found", name.c_str());
        return 0;
    }
    // The section states read neither flag: they start the change with their own.
    game_.postEvent(LocationEvents::GotoSection(name, false, firstEnter));
    return 0;
}

// Takes a location path, a crossfade flag that defaults to true and an immediate flag that
// defaults to false. As in gotoSection, the checks come first and the event is posted only for a
// location the model knows.
int GameScriptContext::gotoLocation(lua_State* luaState)
{
    ORB_SCRIPT_FUNCTION_PREFIX();
    if (!lua_isstring(luaState, 1))
    {
        ORB_LOG_ERROR("%s", invalidParameters);
        return 0;
    }
    const std::string path = resolveLocationPath(ScriptBinding::textAt(luaState, 1));
    Gamecore::Model* model = findLoggedModel();
    if (!model)
        return 0;
    // Both paths go through resolveLocationPath, so two spellings that resolve to the same
    // location compare equal and no move is posted.
    if (path == resolveLocationPath(model->getCurrentLocationName()))
        return 0;
    const bool crossfade = flagAt(luaState, 2, true);
    const bool immediate = flagAt(luaState, 3, false);
    if (!model->getLocation(path))
    {
        ORB_LOG_ERROR("location '%s' not found", path.c_str());
        return 0;
    }
    game_.postEvent(LocationEvents::GotoLocation(path, crossfade, immediate));
    return 0;
}

bool GameScriptContext::isInSection(const std::string& sectionName)
{
    ORB_SCRIPT_FUNCTION_PREFIX();
    Gamecore::Model* model = findLoggedModel();
    if (!model)
        return false;
    // With no current section the optional is empty and the answer is false, whatever name was
    // asked for.
    const std::optional<std::string>& current = model->getCurrentSectionName();
    return current && *current == sectionName;
}

bool GameScriptContext::isInLocation(const std::string& locationName)
{
    ORB_SCRIPT_FUNCTION_PREFIX();
    Gamecore::Model* model = findLoggedModel();
    if (!model)
        return false;
    return resolveLocationPath(locationName) == resolveLocationPath(model->getCurrentLocationName());
}

void GameScriptContext::startHobRound(const std::string& sectionName, const std::string& roundId)
{
    ORB_SCRIPT_FUNCTION_PREFIX();
    // The handle stays empty when no object is current for the running script; the round is posted
    // either way.
    std::optional<Gamecore::Sections::ExploreObjectHandle> caller;
    if (const Gamecore::Sections::ExploreObject* object = getCurrentExploreObject())
        caller.emplace(*object);
    game_.postEvent(LocationEvents::StartHobRound(sectionName, roundId, 0, std::move(caller)));
}

// Reports a click in a hidden-object round: the click event is posted first, then the item-found
// callback with the current section's name, and last the moves of the target's other pieces.
// objectPath matters only to that last step, so both events go out even for a path that matches no
// object.
void GameScriptContext::notifyHobObjectClicked(const std::string& objectPath)
{
    ORB_SCRIPT_FUNCTION_PREFIX();
    Gamecore::Model* model = findLoggedModel();
    if (!model)
        return;
    game_.postEvent(LocationEvents::NotifyHobObjectClicked());
    game_.postEvent(FsmEvents::Callbacks::HobItemFound(model->getCurrentSectionName()));
    takeWholeHobTarget(*model, objectPath);
}

// A target of several pieces drawn as one thing is taken by a click on any
// of them: the others still waiting go with the one clicked.
void GameScriptContext::takeWholeHobTarget(Gamecore::Model& model, const std::string& objectPath)
{
    // Each lookup runs only if the one before it succeeded, so an unknown object, a section
    // without a link and an object that belongs to no target all end at the one test below.
    const Gamecore::Sections::ExploreObject* clicked = model.getExploreObjectByPath(objectPath);
    const Gamecore::Sections::ExploreHobLink* link = clicked ? clicked->getSection().getHobLink() : nullptr;
    const Gamecore::Sections::ExploreHobLinkObject* target = link ? link->findTargetOfObject(*clicked) : nullptr;
    if (!target)
        return;
    for (Gamecore::Sections::ExploreObject* piece : target->getPieces())
    {
        const Gamecore::Sections::ExploreObjectState* state = piece->getCurrentStateIfStable();
        // The clicked piece is left out, as are pieces without a stable state or in a state other
        // than "active". With three pieces, the first clicked, the second active and the third
        // already in "active_clicked", only the second gets the event.
        if (piece != clicked && state && state->getName() == "active")
            game_.postEvent(
                GameEvents::GotoObjectState(Gamecore::Sections::ExploreObjectHandle(*piece), "active_clicked", false));
    }
}

void GameScriptContext::notifyHobObjectFound(const std::string& objectPath)
{
    ORB_SCRIPT_FUNCTION_PREFIX();
    if (Gamecore::Sections::ExploreObject* object = getLoggedExploreObject(objectPath))
        game_.postEvent(LocationEvents::NotifyHobObjectFound(Gamecore::Sections::ExploreObjectHandle(*object)));
}

void GameScriptContext::setHobObjectOverlapped(const std::string& groupName, const std::string& targetName)
{
    ORB_SCRIPT_FUNCTION_PREFIX_ARGS("%s: %s('%s', '%s')", groupName.c_str(), targetName.c_str());
    helper_HobObjectOverlapped(groupName, targetName, true);
}

void GameScriptContext::clearHobObjectOverlapped(const std::string& groupName, const std::string& targetName)
{
    ORB_SCRIPT_FUNCTION_PREFIX_ARGS("%s: %s('%s', '%s')", groupName.c_str(), targetName.c_str());
    helper_HobObjectOverlapped(groupName, targetName, false);
}

// Both overlap functions end here. The groups searched are those of the section that holds the
// current object, so a call made without a current object fails.
void GameScriptContext::helper_HobObjectOverlapped(const std::string& groupName, const std::string& targetName,
                                                   bool overlapped)
{
    ORB_SCRIPT_FUNCTION_PREFIX();
    const Gamecore::Sections::ExploreObject* object = getCurrentExploreObject();
    const Gamecore::Sections::ExploreHobLink* link = object ? object->getSection().getHobLink() : nullptr;
    const Gamecore::Sections::ExploreHobLinkGroup* group = link ? link->findGroup(groupName) : nullptr;
    Gamecore::Sections::ExploreHobLinkObject* target = group ? group->findTarget(targetName) : nullptr;
    // The tests follow the order of the lookups, so the error tells of the first step that failed;
    // the later pointers are null as well by then.
    if (!object)
        ORB_LOG_ERROR("This function works only for object states");
    else if (!link)
        ORB_LOG_ERROR("Section '%s' doesn't have hob", object->getSection().getName().c_str());
    else if (!group)
        ORB_LOG_ERROR("Can't find group");
    else if (!target)
        ORB_LOG_ERROR("Can't find object");
    else
        target->setOverlapped(overlapped);
    // The list shows the targets again whatever became of the request.
    game_.postEvent(HudEvents::UpdateHob());
}

int GameScriptContext::lockControls(lua_State* /*luaState*/)
{
    ORB_SCRIPT_FUNCTION_PREFIX();
    game_.postEvent(LocationEvents::LockControls(true));
    return 0;
}

int GameScriptContext::unlockControls(lua_State* /*luaState*/)
{
    ORB_SCRIPT_FUNCTION_PREFIX();
    game_.postEvent(LocationEvents::LockControls(false));
    return 0;
}

void GameScriptContext::pauseGame()
{
    ORB_SCRIPT_FUNCTION_PREFIX();
    Gamecore::Model* model = findLoggedModel();
    if (!model)
        return;
    if (!model->isPauseable())
    {
        ORB_LOG_ERROR("failed!");
        return;
    }
    model->raisePauseCount();
}

void GameScriptContext::unpauseGame()
{
    ORB_SCRIPT_FUNCTION_PREFIX();
    Gamecore::Model* model = findLoggedModel();
    if (!model)
        return;
    // The count must be above zero, so an unpauseGame with no pause outstanding logs an error
    // instead of driving the count negative. The model must also be pauseable at this moment.
    if (!model->isPauseable() || model->getPauseCount() <= 0)
    {
        ORB_LOG_ERROR("failed!");
        return;
    }
    model->lowerPauseCount();
}
}
