/*
 * Runs Lua source as a game object's script inside a started game and turns its return values into
 * text for tests to compare. ScriptGame starts the game on its data copy; run() goes through a
 * dispatch into runAs(), which creates and closes a Lua state per call, so Lua globals do not
 * carry over between runs. Recording takes another path: recordHandler() installs functions in the
 * Lua states held by the gate's states, where calls pile up in the global string handled_ until
 * handledBy() splits it or clearHandled() resets it.
 */
#include "game/src/fsm/tests/script_game.h"

#include "game/src/fsm/fsm_game_script_context.h"
#include "game/src/fsm/game_base.h"
#include "game/src/fsm/root_base.h"

#include "game/src/gamecore/explore.h"
#include "game/src/gamecore/explore_object.h"
#include "game/src/gamecore/explore_object_state.h"
#include "game/src/gamecore/section.h"
#include "engine/internals/logger/logger.h"

#include <lua.hpp>

#include <stdexcept>

namespace ScriptTesting
{
namespace
{
std::string describe(lua_State* luaState, int index)
{
    switch (lua_type(luaState, index))
    {
    case LUA_TNIL:
        return "nil";
    case LUA_TBOOLEAN:
        return lua_toboolean(luaState, index) ? "true" : "false";
    case LUA_TNUMBER:
        // lua_tostring turns a number into a string in place, so it works on a pushed copy and the
        // value at index stays a number. The text is copied out before the pop, after which Lua
        // may free it.
        lua_pushvalue(luaState, index);
        {
            std::string text = lua_tostring(luaState, -1);
            lua_pop(luaState, 1);
            return text;
        }
    case LUA_TSTRING:
        return "'" + std::string(lua_tostring(luaState, index)) + "'";
    default:
        return lua_typename(luaState, lua_type(luaState, index));
    }
}

// Keeps every call's name and arguments in the global list "handled".
constexpr const char* recorderSource = R"(
function recordCall(name, ...)
    local line = name .. "("
    for i = 1, select("#", ...) do
        line = line .. (i > 1 and ", " or "") .. tostring(select(i, ...))
    end
    handled_ = (handled_ or "") .. line .. ")\n"
end
)";
}

Results runAs(FsmStates::GameScriptContext& context, const std::string& scriptName,
              Gamecore::Sections::ExploreObject* object, const std::string& source)
{
    lua_State* luaState = luaL_newstate();
    context.registerScriptInterface(luaState);
    context.pushExecutionRecord(scriptName, object);
    Results results;
    // A Lua error stops at lua_pcall, so the record pushed above is still popped below. On success
    // the loop reads the stack from index 1 to the top, which relies on registerScriptInterface
    // having left nothing there.
    if (luaL_loadbuffer(luaState, source.data(), source.size(), "=test") != 0 ||
        lua_pcall(luaState, 0, LUA_MULTRET, 0) != 0)
        results.push_back(std::string("error: ") + lua_tostring(luaState, -1));
    else
        for (int i = 1; i <= lua_gettop(luaState); ++i)
            results.push_back(describe(luaState, i));
    context.popExecutionRecord();
    lua_close(luaState);
    return results;
}

ScriptGame::ScriptGame(bool dev, const std::function<void(const LocationTesting::DataCopy&)>& prepare)
{
    // Has to come before the LocationGame is built, since that starts from this folder.
    if (prepare)
        prepare(data_);
    LocationTesting::LocationGame::Options options;
    options.dev = dev;
    options.dataFolder = data_.folder();
    game_ = std::make_unique<LocationTesting::LocationGame>(options);
    if (!game_->location() || !game_->settleIn("yard"))
        throw std::runtime_error("the game did not settle in the yard");
}

FsmStates::GameScriptContext& ScriptGame::context() const
{
    return game_->game().getScriptContext();
}

Gamecore::Sections::ExploreObject& ScriptGame::gate() const
{
    Gamecore::Sections::ExploreObject* gate = game_->section("yard").getExplore()->getObject("gate");
    if (!gate)
        throw std::runtime_error("no gate in the yard");
    return *gate;
}

Results ScriptGame::run(const std::string& source)
{
    Results results;
    game_->inDispatch([&] { results = runAs(context(), gateScript, &gate(), source); });
    return results;
}

void ScriptGame::recordHandler(const char* name)
{
    gate().forEachState([name](Gamecore::Sections::ExploreObjectState& state) {
        // A state that already has a Lua state keeps it, along with its globals. A new one needs
        // the standard libraries because recordCall uses select and tostring.
        if (!state.getLuaState())
        {
            state.setLuaState(luaL_newstate());
            luaL_openlibs(state.getLuaState());
        }
        lua_State* luaState = state.getLuaState();
        luaL_dostring(luaState, recorderSource);
        // The name is pasted in as Lua source, so it must be valid as a function name. With
        // "onUse", a call onUse(1, nil) adds the line "onUse(1, nil)".
        const std::string handler = std::string("function ") + name + "(...) recordCall(\"" + name + "\", ...) end";
        luaL_dostring(luaState, handler.c_str());
    });
}

std::vector<std::string> ScriptGame::handled() const
{
    return handledBy(gate());
}

std::vector<std::string> ScriptGame::handledBy(Gamecore::Sections::ExploreObject& object)
{
    // Every state appends to its own list; the lists are joined in state order.
    std::vector<std::string> lines;
    object.forEachState([&lines](Gamecore::Sections::ExploreObjectState& state) {
        lua_State* luaState = state.getLuaState();
        if (!luaState)
            return;
        lua_getglobal(luaState, "handled_");
        const char* text = lua_tostring(luaState, -1);
        // handled_ is nil until the first recorded call, which gives no lines.
        std::string all = text ? text : "";
        lua_pop(luaState, 1);
        // Each record ends in a newline: "a()\nb(1)\n" is cut at 3 and 8 into "a()" and "b(1)",
        // then the search from 9 finds nothing.
        for (std::size_t start = 0, end; (end = all.find('\n', start)) != std::string::npos; start = end + 1)
            lines.push_back(state.getName() + ": " + all.substr(start, end - start));
    });
    return lines;
}

void ScriptGame::clearHandled()
{
    gate().forEachState([](Gamecore::Sections::ExploreObjectState& state) {
        if (lua_State* luaState = state.getLuaState())
        {
            // With nil, recordCall starts again from an empty string; the installed handlers stay.
            lua_pushnil(luaState);
            lua_setglobal(luaState, "handled_");
        }
    });
}

std::vector<std::string> ScriptGame::errors()
{
    return game_->harness().log().messagesAtLevel(LogLevel::Error);
}

std::vector<std::string> ScriptGame::errors(const std::vector<std::string>& expected)
{
    std::vector<std::string> lines = errors();
    // Compares by position, so a line that does not match, or has no expected partner, keeps its
    // full text.
    for (std::size_t i = 0; i < lines.size() && i < expected.size(); ++i)
        if (lines[i].ends_with(expected[i]))
            lines[i] = expected[i];
    return lines;
}
}
