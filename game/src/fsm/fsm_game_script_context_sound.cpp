// The script functions for sound effects, looped sounds, named playlists,
// game and object variables and include. Effects belong to the location the
// player is in; looped sounds and playlists to the game state.
#include "game/src/fsm/fsm_game_script_context.h"

#include "game/src/fsm/game_base.h"
#include "game/src/fsm/obj_sfx_callback.h"
#include "game/src/fsm/root_base.h"
#include "game/src/fsm/script_sfx_owner.h"
#include "game/src/fsm/script_binding/lua_text.h"
#include "game/src/gamecore/explore_object.h"
#include "game/src/snd/music_playlist.h"

#include "fini/fsm.h"
#include "engine/internals/logger/logger.h"
#include "engine/internals/physfs_ext/physfs_ext.h"
#include "engine/internals/physfs_ext/resource_path.h"

#include <lua.hpp>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace FsmStates
{
namespace
{
constexpr const char* objectVarLogPrefix = "%s: %s('%s', '%s')";

// A fade time when the argument is a number; 0 otherwise.
float optionalSeconds(lua_State* luaState, int index)
{
    // lua_isnumber also accepts numeric strings, so 0.5 and "0.5" both give half a second, while
    // an omitted argument or nil gives 0.
    return lua_isnumber(luaState, index) ? static_cast<float>(lua_tonumber(luaState, index)) : 0.0f;
}

bool endsWith(const std::string& text, std::string_view ending)
{
    // The size test must come first: sizes are unsigned, so for a text shorter than the ending the
    // subtraction would wrap round.
    return text.size() >= ending.size() && text.compare(text.size() - ending.size(), ending.size(), ending) == 0;
}

}

int GameScriptContext::playSfx(lua_State* luaState)
{
    ORB_SCRIPT_FUNCTION_PREFIX();
    return playSfxImpl(luaState, false);
}

int GameScriptContext::playEnvSfx(lua_State* luaState)
{
    ORB_SCRIPT_FUNCTION_PREFIX();
    return playSfxImpl(luaState, true);
}

// Serves playSfx and playEnvSfx, which differ only in the environment flag. The arguments are a
// sound path, an optional sound name and an optional object path for the callback. The object is
// looked at only when a name is given, since the callback is built from both. Without a location
// to own the sound nothing plays, and no error is logged here.
int GameScriptContext::playSfxImpl(lua_State* luaState, bool environment)
{
    ScriptSfxOwner* location = game_.getScriptSfxOwner();
    if (!location)
        return 0;
    if (!lua_isstring(luaState, 1))
    {
        ORB_LOG_ERROR("%s", invalidParameters);
        return 0;
    }
    // Effects are named from the data's root; the dependency scan reads them so too.
    const std::string soundPath = ScriptBinding::textAt(luaState, 1);
    std::optional<std::string> soundName;
    std::unique_ptr<ObjSfxCallback> callback;
    if (lua_isstring(luaState, 2))
    {
        soundName = ScriptBinding::textAt(luaState, 2);
        // Without its object the sound still plays, only unheard by a handler.
        if (lua_isstring(luaState, 3))
            if (Gamecore::Sections::ExploreObject* object = getLoggedExploreObject(ScriptBinding::textAt(luaState, 3)))
                callback = std::make_unique<ObjSfxCallback>(*soundName, *object);
    }
    SoundPlayer& player = game_.getRoot();
    // The callback goes in as a raw pointer and is released once the call has returned; without
    // the release it would be deleted at the end of this function as well as by the effect.
    const int id = player.playSfx(soundPath, environment, false, callback.get(), true);
    // The effect owns it now and deletes it with itself.
    static_cast<void>(callback.release());
    // A named id can be found again by isSfxPlaying and stopSfx; an unnamed one has no name for
    // them to look up.
    if (soundName)
        location->onPlayNamedSfx(*soundName, id);
    else
        location->onPlayUnnamedSfx(id);
    return 0;
}

// Gives the script a boolean, false when there is no location, but no value at all for a bad
// argument, which Lua reads as nil when it is assigned.
int GameScriptContext::isSfxPlaying(lua_State* luaState)
{
    ORB_SCRIPT_FUNCTION_PREFIX();
    const ScriptSfxOwner* location = game_.getScriptSfxOwner();
    if (!location)
    {
        lua_pushboolean(luaState, 0);
        return 1;
    }
    if (!lua_isstring(luaState, 1))
    {
        ORB_LOG_ERROR("%s", invalidParameters);
        return 0;
    }
    const std::optional<int> id = location->findNamedSfx(ScriptBinding::textAt(luaState, 1));
    // A name can outlast its sound in the table, so a found id isn't enough and the player is
    // asked too. An unknown name gives false without that question.
    lua_pushboolean(luaState, id && game_.getRoot().isSfxPlaying(*id) ? 1 : 0);
    return 1;
}

int GameScriptContext::stopSfx(lua_State* luaState)
{
    ORB_SCRIPT_FUNCTION_PREFIX();
    const ScriptSfxOwner* location = game_.getScriptSfxOwner();
    if (!location)
        return 0;
    if (!lua_isstring(luaState, 1))
    {
        ORB_LOG_ERROR("%s", invalidParameters);
        return 0;
    }
    const std::string soundName = ScriptBinding::textAt(luaState, 1);
    const float fadeOut = optionalSeconds(luaState, 2);
    SoundPlayer& player = game_.getRoot();
    // The name stays in the location's table; it keeps pointing at the stopped sound.
    const std::optional<int> id = location->findNamedSfx(soundName);
    // An unknown name and a sound that has already ended are treated alike: a warning and no other
    // change.
    if (id && player.isSfxPlaying(*id))
        player.stopSfx(*id, fadeOut);
    else
        ORB_LOG_WARNING("sfx \"%s\" is not playing", soundName.c_str());
    return 0;
}

int GameScriptContext::playLoopedSound(lua_State* luaState)
{
    ORB_SCRIPT_FUNCTION_PREFIX();
    // The flag must be a real boolean: 1 or "true" would read as one silently.
    if (!lua_isstring(luaState, 1) || !lua_isstring(luaState, 2) || lua_type(luaState, 3) != LUA_TBOOLEAN)
    {
        ORB_LOG_ERROR("%s", invalidParameters);
        return 0;
    }
    // Unlike playSfx, which names its sounds from the data's root, this resolves the path against
    // the current script's name.
    const std::string path = makeAbsoluteResourcePath(lua_tostring(luaState, 1), getCurrentScriptName());
    const std::string soundName = ScriptBinding::textAt(luaState, 2);
    const bool environment = lua_toboolean(luaState, 3) != 0;
    game_.playLoopedSound(path, soundName, environment, optionalSeconds(luaState, 4));
    return 0;
}

int GameScriptContext::stopLoopedSound(lua_State* luaState)
{
    ORB_SCRIPT_FUNCTION_PREFIX();
    if (!lua_isstring(luaState, 1))
    {
        ORB_LOG_ERROR("%s", invalidParameters);
        return 0;
    }
    game_.stopLoopedSound(ScriptBinding::textAt(luaState, 1), optionalSeconds(luaState, 2));
    return 0;
}

bool GameScriptContext::isLoopedSoundPlaying(const std::string& soundName)
{
    ORB_SCRIPT_FUNCTION_PREFIX();
    return game_.hasLoopedSound(soundName);
}

void GameScriptContext::playNamedMusicPlaylist(const std::string& playerName, const std::string& playlistPath)
{
    ORB_SCRIPT_FUNCTION_PREFIX();
    const std::string path = makeAbsoluteResourcePath(playlistPath.c_str(), getCurrentScriptName());
    game_.playNamedMusicPlaylist(playerName, MusicPlaylist::create(path));
}

void GameScriptContext::stopNamedMusicPlaylist(const std::string& playerName)
{
    ORB_SCRIPT_FUNCTION_PREFIX();
    game_.stopNamedMusicPlaylist(playerName);
}

int GameScriptContext::setGlobalVar(lua_State* luaState)
{
    ORB_SCRIPT_FUNCTION_PREFIX();
    readGlobalVarFromLua(luaState, 0);
    return 0;
}

int GameScriptContext::getGlobalVar(lua_State* luaState)
{
    ORB_SCRIPT_FUNCTION_PREFIX();
    // The returned 1 tells Lua to take one value from the top of the stack, so writeGlobalVarToLua
    // has to leave one there even for an unknown variable.
    writeGlobalVarToLua(luaState, 0);
    return 1;
}

void GameScriptContext::setObjectVar(const std::string& objectPath, const std::string& name, const std::string& value)
{
    ORB_SCRIPT_FUNCTION_PREFIX_ARGS(objectVarLogPrefix, objectPath.c_str(), name.c_str());
    if (Gamecore::Sections::ExploreObject* object = getLoggedExploreObject(objectPath))
        object->setVariable(name, value);
}

// An unknown object, an unknown variable and a variable set to an empty text all give the script
// an empty string, so it can't tell them apart by the result.
std::string GameScriptContext::getObjectVar(const std::string& objectPath, const std::string& name)
{
    ORB_SCRIPT_FUNCTION_PREFIX_ARGS(objectVarLogPrefix, objectPath.c_str(), name.c_str());
    const Gamecore::Sections::ExploreObject* object = getLoggedExploreObject(objectPath);
    const std::string* value = object ? object->findVariable(name) : nullptr;
    return value ? *value : std::string();
}

int GameScriptContext::include(lua_State* luaState)
{
    ORB_SCRIPT_FUNCTION_PREFIX();
    if (!lua_isstring(luaState, 1))
    {
        ORB_LOG_ERROR("%s", invalidArguments);
        return 0;
    }
    std::string path = ScriptBinding::textAt(luaState, 1);
    resolveScriptPath(path);
    // The test is case-sensitive: a path ending in common gets .lua added, one ending in
    // common.lua stays as it is, and one ending in common.LUA becomes common.LUA.lua.
    if (!endsWith(path, ".lua"))
        path += ".lua";
    const std::unique_ptr<char[]> text = PhysFsExt::stringFromFile(path.c_str());
    if (!text)
    {
        ORB_LOG_ERROR("can't find '%s'", path.c_str());
        return 0;
    }
    // Run in the caller's state under the caller's script name: what the file
    // defines is the caller's, and its own relative paths resolve as the caller's.
    const std::string chunkName = "=" + path;
    // The chunk runs only if it loaded. It gets no arguments and its return values are dropped, so
    // a file hands things over through what it defines. The protected call keeps an error in the
    // file from ending the including script.
    if (loadChunk(luaState, text.get(), chunkName) != 0 || lua_pcall(luaState, 0, 0, 0) != 0)
    {
        // A script may raise a table or nil as its error, for which lua_tostring gives null. The
        // text belongs to the value on the Lua stack, so it is logged before the pop.
        const char* message = lua_tostring(luaState, -1);
        ORB_LOG_ERROR("%s", message ? message : "(error object is not a string)");
        lua_pop(luaState, 1);
    }
    return 0;
}
}
