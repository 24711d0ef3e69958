// The script functions that talk to the player: reactive texts floating in
// the location or beside the cursor, reactive tooltips, in-game message
// boxes whose answer a later script reads, and the string table's next
// variant. Texts are posted for the bubbles; a message box is queued in the
// model, and only the request to show the queue is posted.
#include "game/src/fsm/fsm_game_script_context.h"

#include "game/src/fsm/dialog_result_handler.h"
#include "game/src/fsm/fsm_events.h"
#include "game/src/fsm/game_base.h"
#include "game/src/fsm/game_events.h"
#include "game/src/fsm/location/location_events.h"
#include "game/src/fsm/script_binding/lua_text.h"
#include "game/src/gamecore/explore_object.h"
#include "game/src/gamecore/explore_object_state.h"
#include "game/src/gamecore/message_box_data.h"
#include "game/src/gamecore/model.h"
#include "game/src/localization/string_base.h"

#include "fini/fsm.h"
#include "engine/internals/logger/logger.h"
#include "engine/internals/math/vector2.h"
#include "engine/internals/math/vector3.h"
#include "engine/internals/physfs_ext/resource_path.h"

#include <lua.hpp>

#include <optional>
#include <string>

namespace FsmStates
{
namespace
{
// Absent and zero stay different: a missing or non-numeric argument gives no value, while 0 is
// passed on as 0. Text that reads as a number counts too, so "2.5" gives 2.5.
std::optional<float> messageNumberAt(lua_State* luaState, int index)
{
    if (!lua_isnumber(luaState, index))
        return std::nullopt;
    return static_cast<float>(lua_tonumber(luaState, index));
}

// Two numbers or none: one number alone is no pair.
std::optional<Vector2> messageNumberPairAt(lua_State* luaState, int first)
{
    // For example, (10, 20) gives the pair, while (10) or (10, "left") gives none, and the 10 is
    // dropped without a message.
    if (!lua_isnumber(luaState, first) || !lua_isnumber(luaState, first + 1))
        return std::nullopt;
    return Vector2(static_cast<float>(lua_tonumber(luaState, first)),
                   static_cast<float>(lua_tonumber(luaState, first + 1)));
}

// Only a real boolean counts: 1 or "true" would turn the flag on unseen.
bool removeOnOpenFlagAt(lua_State* luaState, int index)
{
    return lua_type(luaState, index) == LUA_TBOOLEAN && lua_toboolean(luaState, index) != 0;
}
}

// Arguments are the text id, two coordinates, a font and a number. Their places are fixed, so a
// script fills the gaps with nil: ("id", nil, nil, nil, 3) sends the number without position or
// font.
int GameScriptContext::showReactiveText(lua_State* luaState)
{
    ORB_SCRIPT_FUNCTION_PREFIX();
    if (!lua_isstring(luaState, 1))
    {
        ORB_LOG_ERROR("%s", invalidParameters);
        return 0;
    }
    std::optional<Vector3> position;
    // Both coordinates are needed, otherwise the position stays absent and is not replaced by the
    // origin. The depth is set to zero.
    if (const std::optional<Vector2> point = messageNumberPairAt(luaState, 2))
        position = Vector3(point->x, point->y, 0.0f);
    std::optional<std::string> font;
    if (lua_isstring(luaState, 4))
        font = ScriptBinding::textAt(luaState, 4);
    game_.postEvent(LocationBubbleEvents::ShowFreeReactiveText(
        CrcString(ScriptBinding::textAt(luaState, 1)), messageNumberAt(luaState, 5), std::move(font), position));
    return 0;
}

void GameScriptContext::showReactiveTextInMousePos(const std::string& textId)
{
    ORB_SCRIPT_FUNCTION_PREFIX();
    game_.postEvent(LocationBubbleEvents::ShowMouseReactiveText(CrcString(textId)));
}

// Arguments are the object, the text id and two optional numbers. The tooltip belongs to an
// object, so an object that is not found ends the call without posting.
int GameScriptContext::showReactiveTooltip(lua_State* luaState)
{
    ORB_SCRIPT_FUNCTION_PREFIX();
    if (!lua_isstring(luaState, 1) || !lua_isstring(luaState, 2))
    {
        ORB_LOG_ERROR("%s", invalidParameters);
        return 0;
    }
    Gamecore::Sections::ExploreObject* object = getLoggedExploreObject(ScriptBinding::textAt(luaState, 1));
    if (!object)
        return 0;
    // The name stays absent while the object has no stable state. It is copied, and the object
    // travels as a handle, because the event is handled after this call and should not rely on the
    // raw pointers used here.
    std::optional<std::string> state;
    if (const Gamecore::Sections::ExploreObjectState* stable = object->getCurrentStateIfStable())
        state = stable->getName();
    // The snapshots are those of the last update: the tooltip repeats only
    // while nothing changed since.
    game_.postEvent(TopmostBubbleEvents::ShowReactiveTooltip(
        CrcString(ScriptBinding::textAt(luaState, 2)), object->getSectionPath(), messageNumberAt(luaState, 3),
        messageNumberAt(luaState, 4), Gamecore::Sections::ExploreObjectHandle(*object), std::move(state),
        journalUpdatePending_, queuedNewGoals_));
    return 0;
}

int GameScriptContext::forceHideAllReactives(lua_State* /*luaState*/)
{
    ORB_SCRIPT_FUNCTION_PREFIX();
    game_.postEvent(LocationBubbleEvents::ForceHideAllBubbles());
    return 0;
}

// Common end of the message box functions. Without a model nothing is queued and no request is
// posted, so the two stay in step.
void GameScriptContext::queueMessageBox(const Gamecore::MessageBoxData& message)
{
    Gamecore::Model* model = findModel();
    ORB_CHECK(model);
    if (!model)
        return;
    // The box still shows, with the id itself for its text.
    if (StringBase* strings = StringBase::instance(); strings && !strings->hasString(CrcString(message.getTextId())))
        ORB_LOG_ERROR("string id \"%s\" is not in the string table", message.getTextId().c_str());
    // The message goes into the model first: the event carries no data, so its handler has to find
    // the box already queued.
    model->pushMessage(message);
    game_.postEvent(GameEvents::ShowIngameDialog());
}

// Arguments are the text id, an optional script and the flag. With ("hello", nil, true) the box
// has no script and the flag is on. An empty second text is not the same as nil: it is present and
// goes through resolveScriptPath.
int GameScriptContext::messageBox(lua_State* luaState)
{
    ORB_SCRIPT_FUNCTION_PREFIX();
    if (!lua_isstring(luaState, 1))
    {
        ORB_LOG_ERROR("%s", invalidParameters);
        return 0;
    }
    std::optional<std::string> script;
    if (lua_isstring(luaState, 2))
    {
        script = ScriptBinding::textAt(luaState, 2);
        resolveScriptPath(*script);
    }
    queueMessageBox(Gamecore::MessageBoxData("message", ScriptBinding::textAt(luaState, 1), std::move(script),
                                             std::nullopt, std::nullopt, std::nullopt, false,
                                             removeOnOpenFlagAt(luaState, 3)));
    return 0;
}

// The short form stands for a removeOnOpen of false. The log prefix and the path handling come
// from the longer overload.
void GameScriptContext::messageBoxYesNo(const std::string& textId, const std::string& script)
{
    messageBoxYesNo(textId, script, false);
}

void GameScriptContext::messageBoxYesNo(const std::string& textId, const std::string& script, bool removeOnOpen)
{
    ORB_SCRIPT_FUNCTION_PREFIX();
    // Even an empty reference is resolved and kept: the answer always has a script.
    std::string resolved = script;
    // resolveScriptPath rewrites its argument in place, hence the copy of the constant parameter.
    resolveScriptPath(resolved);
    queueMessageBox(Gamecore::MessageBoxData("confirmation", textId, std::move(resolved), std::nullopt, std::nullopt,
                                             std::nullopt, false, removeOnOpen));
}

// Arguments are the text id, script, picture, two number pairs at 4 and 6, and the flag at 8. The
// script may be nil although the picture after it is required. Each pair is judged by itself, so
// an incomplete first pair does not lose the second.
int GameScriptContext::messageBoxPicture(lua_State* luaState)
{
    ORB_SCRIPT_FUNCTION_PREFIX();
    if (!lua_isstring(luaState, 1) || !lua_isstring(luaState, 3))
    {
        ORB_LOG_ERROR("%s", invalidParameters);
        return 0;
    }
    std::optional<std::string> script;
    if (lua_isstring(luaState, 2))
    {
        script = ScriptBinding::textAt(luaState, 2);
        resolveScriptPath(*script);
    }
    std::string picture = makeAbsoluteResourcePath(ScriptBinding::textAt(luaState, 3).c_str(), getCurrentScriptName());
    queueMessageBox(Gamecore::MessageBoxData("message_with_picture", ScriptBinding::textAt(luaState, 1),
                                             std::move(script), std::move(picture), messageNumberPairAt(luaState, 4),
                                             messageNumberPairAt(luaState, 6), false, removeOnOpenFlagAt(luaState, 8)));
    return 0;
}

// Gives the answer of the last box that was closed. A message box function merely queues its box,
// so asking in the same script right afterwards reports an earlier answer, or none. The answer is
// meant for a later script, such as the one given to the box.
std::string GameScriptContext::getLastDialogResult()
{
    ORB_SCRIPT_FUNCTION_PREFIX();
    const Gamecore::Model* model = findModel();
    // A missing model is treated like a missing answer: both end in the message below and an empty
    // text.
    const std::optional<std::int32_t> answer = model ? model->getLastDialogAnswer() : std::nullopt;
    if (!answer)
    {
        ORB_LOG_ERROR("no result available (no ingame dialogs closed so far)");
        return {};
    }
    // The returned words are what scripts compare with, so changing one here means changing every
    // script that tests for it.
    switch (*answer)
    {
    case DR_Ok:
        return "ok";
    case DR_Yes:
        return "yes";
    case DR_No:
        return "no";
    case DR_None:
        // No in-game dialog ends without a button; the answer is reported all the same.
        ORB_NOENTRY();
        return "quit";
    default:
        ORB_NOENTRY();
        return {};
    }
}

// A bad argument returns no Lua value, while a missing string table still returns a number, 0. A
// script can therefore count on a number whenever it passes a text.
int GameScriptContext::getStringNextIndex(lua_State* luaState)
{
    ORB_SCRIPT_FUNCTION_PREFIX();
    if (!lua_isstring(luaState, 1))
    {
        ORB_LOG_ERROR("%s", invalidParameters);
        return 0;
    }
    StringBase* strings = StringBase::instance();
    const int index = strings ? strings->getStringNextIndex(CrcString(ScriptBinding::textAt(luaState, 1))) : 0;
    lua_pushnumber(luaState, index);
    return 1;
}
}
