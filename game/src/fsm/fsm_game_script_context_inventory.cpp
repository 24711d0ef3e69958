// The script functions for the inventory, the item at the cursor, particle
// effects, the HUD's topmost animations and the fades. Inventory changes,
// picking, dropping, animations and fades are posted and happen after the
// running dispatch; questions read the model at once and particle effects
// are attached during the call.
#include "game/src/fsm/fsm_game_script_context.h"

#include "game/src/fsm/game_base.h"
#include "game/src/fsm/gameplay_events.h"
#include "game/src/fsm/hud/hud_events.h"
#include "game/src/fsm/location/location_events.h"
#include "game/src/fsm/script_binding/lua_text.h"
#include "game/src/fx/particles_start_stop.h"
#include "game/src/gamecore/explore_object.h"
#include "game/src/gamecore/explore_object_state.h"
#include "game/src/gamecore/inventory.h"
#include "game/src/gamecore/model.h"
#include "game/src/helpers/particle_set.h"

#include "fini/fsm.h"
#include "engine/internals/logger/logger.h"
#include "engine/internals/physfs_ext/resource_path.h"

#include <lua.hpp>

#include <optional>
#include <string>
#include <utility>

namespace FsmStates
{
namespace
{
using Gamecore::Sections::ExploreObject;
using Gamecore::Sections::ExploreObjectState;

// lua_isstring also accepts numbers, so a number passes as text here, while nil, a missing
// argument, a boolean or a table gives no value. An empty string comes back as a present but empty
// text. The caller decides what that means: addInventoryItem hands it on, addFlyingInventoryItem
// discards it for the reaction script.
std::optional<std::string> optionalTextArgument(lua_State* luaState, int index)
{
    if (!lua_isstring(luaState, index))
        return std::nullopt;
    return ScriptBinding::textAt(luaState, index);
}

// The locator of an object that may show an effect now: built, at rest and
// in a state. Null otherwise, without a word.
SceneNode* particleLocator(ExploreObject* object)
{
    // The null test has to come first, because the callers pass the result of
    // getLoggedExploreObject straight in. An object in the middle of a state change gets no
    // effect, as there is no settled state whose locator could carry it.
    if (!object || !object->hasView() || object->isChangingState())
        return nullptr;
    // An object at rest may still have no current state, so the locator is reached through a
    // second test and null is handed on.
    ExploreObjectState* state = object->getCurrentState();
    return state ? state->getLocator() : nullptr;
}
}

// Script arguments are the item and an optional second text. A bad call is logged and returns no
// Lua values instead of raising a Lua error, so the calling script runs on. The other functions
// here that take a Lua state treat bad arguments in a similar way.
int GameScriptContext::addInventoryItem(lua_State* luaState)
{
    ORB_SCRIPT_FUNCTION_PREFIX();
    if (!lua_isstring(luaState, 1))
    {
        ORB_LOG_ERROR("%s", invalidParameters);
        return 0;
    }
    // Even an empty second text asks for a replacement.
    game_.postEvent(GameplayEvents::AddInventoryItem(
        ScriptBinding::textAt(luaState, 1), optionalTextArgument(luaState, 2), GameplayEvents::ItemSource::None));
    return 0;
}

int GameScriptContext::addInventoryItemFromMouse(lua_State* luaState)
{
    // The prefix is written out by hand because the work and the error logging happen in
    // addFlyingInventoryItem. It lives until this function returns, so messages from the shared
    // helper carry the name of the function that the script called.
    LoggerPrefix prefix("%s: addInventoryItemFromMouse()", getCurrentScriptName().c_str());
    return addFlyingInventoryItem(luaState, GameplayEvents::ItemSource::Mouse);
}

int GameScriptContext::addInventoryItemFromMessageBox(lua_State* luaState)
{
    LoggerPrefix prefix("%s: addInventoryItemFromMessageBox()", getCurrentScriptName().c_str());
    return addFlyingInventoryItem(luaState, GameplayEvents::ItemSource::MessageBox);
}

// Common end of the two functions above, which differ in the source they pass. The argument order
// is not that of addInventoryItem: here the second argument is the reaction script and the
// replacement text moves to the third.
int GameScriptContext::addFlyingInventoryItem(lua_State* luaState, GameplayEvents::ItemSource source)
{
    if (!lua_isstring(luaState, 1))
    {
        ORB_LOG_ERROR("%s", invalidParameters);
        return 0;
    }
    std::optional<std::string> flyReaction = optionalTextArgument(luaState, 2);
    // This must come before the path is resolved, or an empty reference would reach
    // resolveScriptPath and the event would carry a reaction nobody asked for. For example,
    // ("key", "", "lock") posts item "key" with replacement "lock" and no reaction, just as
    // ("key", nil, "lock") does.
    if (flyReaction && flyReaction->empty())
        flyReaction.reset();
    if (flyReaction)
        resolveScriptPath(*flyReaction);
    // The third argument is not filtered like the reaction: an empty replacement text stays a
    // present value, as in addInventoryItem.
    game_.postEvent(GameplayEvents::AddInventoryItem(
        ScriptBinding::textAt(luaState, 1), optionalTextArgument(luaState, 3), source, std::move(flyReaction)));
    return 0;
}

// The event is posted without asking whether the item is held. As the removal waits for the end of
// the running dispatch, isItemInInventory called right after it in the same script still answers
// for the inventory as it was before.
int GameScriptContext::removeInventoryItem(lua_State* luaState)
{
    ORB_SCRIPT_FUNCTION_PREFIX();
    if (!lua_isstring(luaState, 1))
    {
        ORB_LOG_ERROR("%s", invalidParameters);
        return 0;
    }
    // A counted item loses its whole slot.
    game_.postEvent(GameplayEvents::RemoveInventoryItem(ScriptBinding::textAt(luaState, 1)));
    return 0;
}

// Shared body of the three inventory questions. The question is a plain function pointer, so the
// lambdas passed in cannot capture anything; all they need has to come through the model and the
// item. A bad argument or a missing model returns no Lua value at all, which a script sees as nil
// and a condition treats as false.
int GameScriptContext::askInventory(lua_State* luaState,
                                    bool (*question)(const Gamecore::Model& model, const std::string& item))
{
    if (!lua_isstring(luaState, 1))
    {
        ORB_LOG_ERROR("%s", invalidParameters);
        return 0;
    }
    const Gamecore::Model* model = findModel();
    ORB_CHECK(model);
    // The function has to leave here whatever the check above does, because the question takes the
    // model by reference and must not be called without one.
    if (!model)
        return 0;
    lua_pushboolean(luaState, question(*model, ScriptBinding::textAt(luaState, 1)) ? 1 : 0);
    // The returned count tells Lua how many pushed values are results, so it has to stay in step
    // with the single push above.
    return 1;
}

// Reads what the inventory holds at this moment. An item added earlier in the same script is not
// counted yet, because addInventoryItem has merely posted its event.
int GameScriptContext::isItemInInventory(lua_State* luaState)
{
    ORB_SCRIPT_FUNCTION_PREFIX();
    return askInventory(luaState, [](const Gamecore::Model& model, const std::string& item) {
        return model.getInventory().hasItem(item);
    });
}

// Takes the same path as isItemInInventory but asks whether the item was ever added, so the two
// can differ for an item that has since been removed.
int GameScriptContext::wasItemInInventory(lua_State* luaState)
{
    ORB_SCRIPT_FUNCTION_PREFIX();
    return askInventory(luaState, [](const Gamecore::Model& model, const std::string& item) {
        return model.getInventory().wasItemEverAdded(item);
    });
}

int GameScriptContext::isInventoryItemAssembled(lua_State* luaState)
{
    ORB_SCRIPT_FUNCTION_PREFIX();
    return askInventory(luaState, [](const Gamecore::Model& model, const std::string& item) {
        return model.getInventory().isItemAssembled(item);
    });
}

// The script gets one string in every case, empty when no item is at the cursor. Lua treats an
// empty string as true, so a script has to compare the result with "" and cannot simply test it.
int GameScriptContext::getActiveInventoryItem(lua_State* luaState)
{
    ORB_SCRIPT_FUNCTION_PREFIX();
    const std::string name = findItemAtCursor().value_or(std::string());
    // Lua makes its own copy of the bytes, so the local string may go out of scope on return.
    lua_pushlstring(luaState, name.data(), name.size());
    return 1;
}

// The name is posted without asking the inventory about it. Picking comes after the running
// dispatch, so getActiveInventoryItem called next in the same script does not see its effect yet.
int GameScriptContext::pickInventoryItem(lua_State* luaState)
{
    ORB_SCRIPT_FUNCTION_PREFIX();
    if (!lua_isstring(luaState, 1))
        ORB_LOG_ERROR("%s", invalidParameters);
    else
        game_.postEvent(GameplayEvents::PickInventoryItem(ScriptBinding::textAt(luaState, 1)));
    // Scripts have always been told so, whatever happened.
    ORB_LOG_ERROR("just do nothing!");
    return 0;
}

int GameScriptContext::dropInventoryItem(lua_State* /*luaState*/)
{
    ORB_SCRIPT_FUNCTION_PREFIX();
    game_.postEvent(GameplayEvents::DropInventoryItem(false));
    return 0;
}

// Arguments are the object, the particle layout and an optional run time. Unlike the posting
// functions, this one acts during the call, so the object must be ready right now: one that is not
// built or is changing state gets no effect, and the request is not kept for later.
int GameScriptContext::playParticleFx(lua_State* luaState)
{
    ORB_SCRIPT_FUNCTION_PREFIX();
    if (!lua_isstring(luaState, 1) || !lua_isstring(luaState, 2))
    {
        ORB_LOG_ERROR("%s", invalidParameters);
        return 0;
    }
    // lua_tostring cannot return null here, since lua_isstring has accepted the same argument
    // above. The running script's name goes along to make the path absolute.
    const std::string layoutPath = makeAbsoluteResourcePath(lua_tostring(luaState, 2), getCurrentScriptName());
    // Without a run time the emitters run for one update.
    const float runTime = lua_isnumber(luaState, 3) ? static_cast<float>(lua_tonumber(luaState, 3)) : 0.0f;
    if (SceneNode* locator = particleLocator(getLoggedExploreObject(ScriptBinding::textAt(luaState, 1))))
        // The node owns it and deletes it once its particles are gone.
        new Fx::ParticlesStartStop(layoutPath, *locator, runTime, false);
    return 0;
}

// Differs from playParticleFx in taking a set file and no run time; a third argument is ignored.
int GameScriptContext::playParticleFxSet(lua_State* luaState)
{
    ORB_SCRIPT_FUNCTION_PREFIX();
    if (!lua_isstring(luaState, 1) || !lua_isstring(luaState, 2))
    {
        ORB_LOG_ERROR("%s", invalidParameters);
        return 0;
    }
    const std::string setPath = makeAbsoluteResourcePath(lua_tostring(luaState, 2), getCurrentScriptName());
    // The locator is tested before the file is read, so nothing is loaded for an object that
    // cannot show the effect. A set that could not be created ends the call quietly as well. This
    // function holds the set just long enough to attach its effects to the locator.
    if (SceneNode* locator = particleLocator(getLoggedExploreObject(ScriptBinding::textAt(luaState, 1))))
        if (const ParticleSetPtr set = ParticleSet::createFromFile(setPath))
            set->attachStartStops(*locator);
    return 0;
}

// The path is made absolute before posting, because it depends on the script running now and the
// event is handled later, when another script may be current. The coordinates are passed on
// unchanged.
void GameScriptContext::playTopmostAnimset(float x, float y, const std::string& animsetPath)
{
    ORB_SCRIPT_FUNCTION_PREFIX();
    game_.postEvent(
        HudEvents::PlayTopmostAnimset(x, y, makeAbsoluteResourcePath(animsetPath.c_str(), getCurrentScriptName())));
}

// Common end of all the fade overloads. An absent value means that the script did not give it and
// is passed on as absent, so the defaults are left to the receiver of the event.
void GameScriptContext::fade(FadeDirection direction, FadeTarget target, std::optional<float> seconds,
                             std::optional<std::string> texture, std::optional<std::string> material) const
{
    // The loop runs over pointers so that the parameters themselves are rewritten; a list of the
    // optionals would hold copies. One star gives the optional, two give its text. Absent paths
    // are skipped, but an empty text is present and is resolved too. The parameters are taken by
    // value, so the caller's strings stay as they were.
    for (std::optional<std::string>* path : {&texture, &material})
        if (*path)
            **path = makeAbsoluteResourcePath((*path)->c_str(), getCurrentScriptName());
    // Target picks the event family and direction picks the event. For example, fadeOutLoc(0.5,
    // "a.png") arrives as Out, Location, 0.5, "a.png" and no material, and posts
    // LocationEvents::FadeOut. One branch runs per call, so each text is moved at most once.
    if (target == FadeTarget::Gameplay)
    {
        if (direction == FadeDirection::In)
            game_.postEvent(GameplayEvents::FadeIn(seconds, std::move(texture), std::move(material)));
        else
            game_.postEvent(GameplayEvents::FadeOut(seconds, std::move(texture), std::move(material)));
    }
    else if (direction == FadeDirection::In)
        game_.postEvent(LocationEvents::FadeIn(seconds, std::move(texture), std::move(material)));
    else
        game_.postEvent(LocationEvents::FadeOut(seconds, std::move(texture), std::move(material)));
}

// Six overloads for each of the four names: (), (time), (time, texture),
// (time, texture, material), (texture), (texture, material).
#define ORB_FADE_OVERLOADS(name, direction, target)                                                                    \
    void GameScriptContext::name()                                                                                     \
    {                                                                                                                  \
        fade(direction, target, std::nullopt, std::nullopt, std::nullopt);                                             \
    }                                                                                                                  \
    void GameScriptContext::name(float seconds)                                                                        \
    {                                                                                                                  \
        fade(direction, target, seconds, std::nullopt, std::nullopt);                                                  \
    }                                                                                                                  \
    void GameScriptContext::name(float seconds, const std::string& texture)                                            \
    {                                                                                                                  \
        fade(direction, target, seconds, texture, std::nullopt);                                                       \
    }                                                                                                                  \
    void GameScriptContext::name(float seconds, const std::string& texture, const std::string& material)               \
    {                                                                                                                  \
        fade(direction, target, seconds, texture, material);                                                           \
    }                                                                                                                  \
    void GameScriptContext::name(const std::string& texture)                                                           \
    {                                                                                                                  \
        fade(direction, target, std::nullopt, texture, std::nullopt);                                                  \
    }                                                                                                                  \
    void GameScriptContext::name(const std::string& texture, const std::string& material)                              \
    {                                                                                                                  \
        fade(direction, target, std::nullopt, texture, material);                                                      \
    }

// Four names with six overloads make 24 methods, each of which must be declared in the class with
// the same signature. A single number selects the time and a single text the texture; a material
// can be given only together with a texture. Adding a form to the macro adds it to all four names.
ORB_FADE_OVERLOADS(fadeIn, FadeDirection::In, FadeTarget::Gameplay)
ORB_FADE_OVERLOADS(fadeInLoc, FadeDirection::In, FadeTarget::Location)
ORB_FADE_OVERLOADS(fadeOut, FadeDirection::Out, FadeTarget::Gameplay)
ORB_FADE_OVERLOADS(fadeOutLoc, FadeDirection::Out, FadeTarget::Location)

#undef ORB_FADE_OVERLOADS
}
