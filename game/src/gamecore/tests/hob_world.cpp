/*
 * Drives hidden-object sections in tests, with script callbacks that record what the scripts ask
 * for instead of acting on it. The Lua functions append to lists in the context, and state changes
 * and finds reach the game objects only when applyRequests runs. HobWorld joins that context to a
 * model and its locations. A test loads a section first, then calls frame to step it.
 */
#include "game/src/gamecore/tests/hob_world.h"

#include "game/src/gamecore/explore_hob_link.h"
#include "game/src/gamecore/explore_hob_link_object.h"
#include "game/src/gamecore/explore_object.h"
#include "game/src/gamecore/tests/sample_locations.h"

#include <lua.hpp>

#include <algorithm>
#include <string>

namespace GamecoreTest
{
namespace
{
HobScriptContext& hobContextOf(lua_State* luaState)
{
    // Upvalue 1 is the context pointer bound at registration, so this works only inside closures
    // made there.
    return *static_cast<HobScriptContext*>(lua_touserdata(luaState, lua_upvalueindex(1)));
}
}

void HobScriptContext::registerScriptInterface(lua_State* luaState)
{
    TestScriptContext::registerScriptInterface(luaState);
    for (const auto& [name, function] :
         {std::pair{"gotoState", &gotoState}, std::pair{"notifyHobObjectFound", &notifyHobObjectFound},
          std::pair{"notifyHobObjectClicked", &notifyHobObjectClicked},
          std::pair{"addInventoryItem", &addInventoryItem}, std::pair{"showInfoTutorial", &showInfoTutorial}})
    {
        // Lua holds a bare pointer and does not own the context, which must outlive any call to
        // these functions.
        lua_pushlightuserdata(luaState, this);
        lua_pushcclosure(luaState, function, 1);
        lua_setglobal(luaState, name);
    }
}

int HobScriptContext::gotoState(lua_State* luaState)
{
    HobScriptContext& context = hobContextOf(luaState);
    // The template names its own piece; the round's scripts name other
    // objects by their full path, location, section and object.
    const std::string path = luaL_checkstring(luaState, 1);
    // Two dots select lookup by path, so "a.b.c" goes to the model. A plain "piece" has none and
    // means the current object, whatever the name says.
    Gamecore::Sections::ExploreObject* object = std::count(path.begin(), path.end(), '.') == 2 && context.model_
                                                    ? context.model_->getExploreObjectByPath(path)
                                                    : context.getCurrentExploreObject();
    if (!object)
        return luaL_error(luaState, "no object '%s'", path.c_str());
    context.requests_.push_back({object, luaL_checkstring(luaState, 2)});
    return 0;
}

int HobScriptContext::notifyHobObjectFound(lua_State* luaState)
{
    HobScriptContext& context = hobContextOf(luaState);
    // An empty state marks the request as a find rather than a state change.
    context.requests_.push_back({context.getCurrentExploreObject(), {}});
    return 0;
}

int HobScriptContext::notifyHobObjectClicked(lua_State* luaState)
{
    ++hobContextOf(luaState).clicks_;
    return 0;
}

int HobScriptContext::addInventoryItem(lua_State* luaState)
{
    hobContextOf(luaState).items_.emplace_back(luaL_checkstring(luaState, 1));
    return 0;
}

int HobScriptContext::showInfoTutorial(lua_State* luaState)
{
    // Only the third argument is kept.
    hobContextOf(luaState).tutorials_.emplace_back(luaL_checkstring(luaState, 3));
    return 0;
}

void HobScriptContext::applyRequests()
{
    // Working on a moved-out list means a request queued while these are applied waits for the
    // next call, and the loop's iterators stay valid.
    const std::vector<Request> requests = std::move(requests_);
    requests_.clear();
    for (const Request& request : requests)
    {
        if (!request.state.empty())
        {
            request.object->gotoState(request.state);
            continue;
        }
        Gamecore::Sections::ExploreHobLink* link = request.object->getSection().getHobLink();
        Gamecore::Sections::ExploreHobLinkObject* target = link ? link->findTargetOfObject(*request.object) : nullptr;
        // A target counts as found only when no unfound pieces remain; a notice that leaves one
        // adds nothing.
        if (target && target->countUnfoundTargets() == 0)
            link->addFoundId(target->getId());
    }
}

HobWorld::HobWorld(const std::string& locationPath) : folder(locationPath), model("/test", 0)
{
    context.initDependencyParser();
    context.setModel(model);
    location = &addLocation(locationPath);
    model.initialize(context);
    // Nothing is left to load: let the loading thread end before the test
    // adds locations of its own.
    model.stopLoadLocations(false);
}

HobWorld::~HobWorld()
{
    // The model owns the locations and these are plain pointers. Members are destroyed after this
    // body, so both model and context still exist here.
    for (Gamecore::LocationBase* added : locations_)
        added->clear();
}

Gamecore::LocationBase& HobWorld::addLocation(const std::string& path)
{
    Gamecore::LocationBase& added = model.addLocation(std::make_unique<Gamecore::LocationBase>(path, model));
    // Marked by hand, because the location is built in memory.
    added.setLoaded(true);
    locations_.push_back(&added);
    return added;
}

bool HobWorld::load(Gamecore::Sections::Explore& section)
{
    section.getLocation().updateSectionPriority(section, 0);
    if (!pumpUntil([&] { return section.isViewInited() && section.isLoaded(); }))
        return false;
    section.updateSection(0.0f);
    return true;
}

// Requests queued during the update are applied before the round check, so a find made in this
// frame can count towards it.
void HobWorld::frame(Gamecore::Sections::Explore& section, float dt)
{
    section.updateSection(dt);
    context.applyRequests();
    if (Gamecore::Sections::ExploreHobLink* link = section.getHobLink())
        link->startNextRound(false);
}
}
