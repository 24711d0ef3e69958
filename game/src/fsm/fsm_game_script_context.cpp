/*
 * Binds the running game to Lua scripts. Setting up a Lua state opens a few standard libraries,
 * then registers the typed functions, the `global` table and the hand-read functions. A script's
 * access to a field of `global` passes through the table's metatable to the model's variables, so
 * nothing is stored on the Lua side. Typed functions are handed the context at registration, while
 * hand-read ones are built around a static pointer to it, so one context has to be alive while
 * scripts run. A separate group of methods handles script text and names: which call arguments
 * name resources, object variables inside arguments, and location paths.
 */
#include "game/src/fsm/fsm_game_script_context.h"

#include "game/src/fsm/game_base.h"
#include "game/src/fsm/script_binding/hand_read_functions.h"
#include "game/src/fsm/script_binding/lua_text.h"
#include "game/src/fsm/script_binding/typed_functions.h"
#include "game/src/gamecore/explore_object.h"
#include "game/src/gamecore/journal_base.h"
#include "game/src/gamecore/model.h"
#include "game/src/gamecore/variable_val.h"

#include "engine/internals/logger/global_config.h"
#include "engine/internals/logger/logger.h"

#include <lua.hpp>

#include <string_view>

namespace FsmStates
{
// Set by the constructor and cleared by the destructor. It is a static member because
// HandReadFunctions takes its address as a template argument.
GameScriptContext* GameScriptContext::scriptContextInstance = nullptr;

namespace
{
using TypedFunctions = ScriptBinding::TypedFunctions<GameScriptContext>;
using HandReadFunctions =
    ScriptBinding::HandReadFunctions<GameScriptContext, &GameScriptContext::scriptContextInstance>;

// Matched character for character, including the one space after the comma and the opening quote.
// A call spaced differently is not recognised and stays as written.
constexpr std::string_view objectVarCall = "getObjectVar(this, \"";

// Opens a library as Lua's own loader does, with the library name as the single argument. The call
// asks for no results, so the stack ends at the height it had before.
void openLibrary(lua_State* luaState, lua_CFunction open, const char* name)
{
    lua_pushcfunction(luaState, open);
    lua_pushstring(luaState, name);
    lua_call(luaState, 1, 0);
}

// The six overloads of a fade name; the parameter types pick each member.
template <void (GameScriptContext::*None)(), void (GameScriptContext::*Time)(float),
          void (GameScriptContext::*TimeTexture)(float, const std::string&),
          void (GameScriptContext::*TimeTextureMaterial)(float, const std::string&, const std::string&),
          void (GameScriptContext::*Texture)(const std::string&),
          void (GameScriptContext::*TextureMaterial)(const std::string&, const std::string&)>
void defFades(TypedFunctions& functions, const std::string& name)
{
    // All six go in under one name, so a script sees a single function with several argument
    // lists.
    functions.template def<None>(name);
    functions.template def<Time>(name);
    functions.template def<TimeTexture>(name);
    functions.template def<TimeTextureMaterial>(name);
    functions.template def<Texture>(name);
    functions.template def<TextureMaterial>(name);
}

// Group 1, in the order scripts have always seen them.
TypedFunctions buildTypedFunctions()
{
    using C = GameScriptContext;
    TypedFunctions functions;
    functions.def<&C::gotoState>("gotoState")
        .def<&C::forceGotoState>("forceGotoState")
        .def<&C::discardAllTimers>("discardAllTimers")
        .def<&C::hasTimer>("hasTimer")
        .def<&C::isAnyObjectHintAvailable>("isAnyObjectHintAvailable")
        .def<&C::isMouseOverObject>("isMouseOverObject")
        .def<&C::playTopmostAnimset>("playTopmostAnimset");
    defFades<&C::fadeIn, &C::fadeIn, &C::fadeIn, &C::fadeIn, &C::fadeIn, &C::fadeIn>(functions, "fadeIn");
    defFades<&C::fadeInLoc, &C::fadeInLoc, &C::fadeInLoc, &C::fadeInLoc, &C::fadeInLoc, &C::fadeInLoc>(functions,
                                                                                                       "fadeInLoc");
    defFades<&C::fadeOut, &C::fadeOut, &C::fadeOut, &C::fadeOut, &C::fadeOut, &C::fadeOut>(functions, "fadeOut");
    defFades<&C::fadeOutLoc, &C::fadeOutLoc, &C::fadeOutLoc, &C::fadeOutLoc, &C::fadeOutLoc, &C::fadeOutLoc>(
        functions, "fadeOutLoc");
    // messageBoxYesNo and startCutscene are overloaded members, so a bare address would be
    // ambiguous; the cast names the form wanted, and both forms share one script name. logWarning
    // is registered a second time as "print". That happens after the base library has been opened
    // with its own print, so the order in registerScriptInterface matters here.
    functions.def<&C::isInSection>("isInSection")
        .def<&C::isInLocation>("isInLocation")
        .def<&C::startHobRound>("startHobRound")
        .def<&C::notifyHobObjectClicked>("notifyHobObjectClicked")
        .def<&C::notifyHobObjectFound>("notifyHobObjectFound")
        .def<&C::setHobObjectOverlapped>("setHobObjectOverlapped")
        .def<&C::clearHobObjectOverlapped>("clearHobObjectOverlapped")
        .def<&C::showReactiveTextInMousePos>("showReactiveTextInMousePos")
        .def<static_cast<void (C::*)(const std::string&, const std::string&)>(&C::messageBoxYesNo)>("messageBoxYesNo")
        .def<static_cast<void (C::*)(const std::string&, const std::string&, bool)>(&C::messageBoxYesNo)>(
            "messageBoxYesNo")
        .def<&C::getLastDialogResult>("getLastDialogResult")
        .def<&C::pauseGame>("pauseGame")
        .def<&C::unpauseGame>("unpauseGame")
        .def<&C::isLoopedSoundPlaying>("isLoopedSoundPlaying")
        .def<&C::playNamedMusicPlaylist>("playNamedMusicPlaylist")
        .def<&C::stopNamedMusicPlaylist>("stopNamedMusicPlaylist")
        .def<&C::setObjectVar>("setObjectVar")
        .def<&C::getObjectVar>("getObjectVar")
        .def<&C::enableHud>("enableHud")
        .def<&C::disableHud>("disableHud")
        .def<&C::enableInventory>("enableInventory")
        .def<&C::disableInventory>("disableInventory")
        .def<&C::enableHintBottle>("enableHintBottle")
        .def<&C::disableHintBottle>("disableHintBottle")
        .def<&C::enableJournal>("enableJournal")
        .def<&C::disableJournal>("disableJournal")
        .def<&C::startScriptPuzzle>("startScriptPuzzle")
        .def<&C::endScriptPuzzle>("endScriptPuzzle")
        .def<static_cast<void (C::*)(const std::string&)>(&C::startCutscene)>("startCutscene")
        .def<static_cast<void (C::*)(const std::string&, bool)>(&C::startCutscene)>("startCutscene")
        .def<&C::finishCutscene>("finishCutscene")
        .def<&C::getCutsceneSubtitlesIndex>("getCutsceneSubtitlesIndex")
        .def<&C::getNumCutsceneSubtitles>("getNumCutsceneSubtitles")
        .def<&C::moveToNextCutsceneSubtitles>("moveToNextCutsceneSubtitles")
        .def<&C::isTextAutoAdvanceEnabled>("isTextAutoAdvanceEnabled")
        .def<&C::isTutorialEnabled>("isTutorialEnabled")
        .def<&C::setTutorialEnabled>("setTutorialEnabled")
        .def<&C::showInfoTutorial>("showInfoTutorial")
        .def<&C::showInfoJournalTutorial>("showInfoJournalTutorial")
        .def<&C::showInfoHintBottleTutorial>("showInfoHintBottleTutorial")
        .def<&C::showObjectTutorial>("showObjectTutorial")
        .def<&C::closeTutorial>("closeTutorial")
        .def<&C::enableHintAutoRefill>("enableHintAutoRefill")
        .def<&C::disableHintAutoRefill>("disableHintAutoRefill")
        .def<&C::forceRefillHint>("forceRefillHint")
        .def<&C::openSurveyScreen>("openSurveyScreen")
        .def<&C::endGame>("endGame")
        .def<&C::logWarning>("logWarning")
        .def<&C::setCursorItemVisible>("setCursorItemVisible")
        .def<&C::logWarning>("print");
    return functions;
}

// Group 3, in the same order.
HandReadFunctions buildHandReadFunctions()
{
    using C = GameScriptContext;
    HandReadFunctions functions;
    functions.def<&C::startTimer>("startTimer")
        .def<&C::discardTimer>("discardTimer")
        .def<&C::setCursor>("setCursor")
        .def<&C::setTooltip>("setTooltip")
        .def<&C::isInState>("isInState")
        .def<&C::getStateName>("getStateName")
        .def<&C::addInventoryItem>("addInventoryItem")
        .def<&C::addInventoryItemFromMouse>("addInventoryItemFromMouse")
        .def<&C::addInventoryItemFromMessageBox>("addInventoryItemFromMessageBox")
        .def<&C::removeInventoryItem>("removeInventoryItem")
        .def<&C::isItemInInventory>("isItemInInventory")
        .def<&C::wasItemInInventory>("wasItemInInventory")
        .def<&C::isInventoryItemAssembled>("isInventoryItemAssembled")
        .def<&C::getActiveInventoryItem>("getActiveInventoryItem")
        .def<&C::pickInventoryItem>("pickInventoryItem")
        .def<&C::dropInventoryItem>("dropInventoryItem")
        .def<&C::playParticleFx>("playParticleFx")
        .def<&C::playParticleFxSet>("playParticleFxSet")
        .def<&C::gotoSection>("gotoSection")
        .def<&C::gotoLocation>("gotoLocation")
        .def<&C::showReactiveText>("showReactiveText")
        .def<&C::forceHideAllReactives>("forceHideAllReactives")
        .def<&C::showReactiveTooltip>("showReactiveTooltip")
        .def<&C::messageBox>("messageBox")
        .def<&C::messageBoxPicture>("messageBoxPicture")
        .def<&C::getStringNextIndex>("getStringNextIndex")
        .def<&C::lockControls>("lockControls")
        .def<&C::unlockControls>("unlockControls")
        .def<&C::playSfx>("playSfx")
        .def<&C::playEnvSfx>("playEnvSfx")
        .def<&C::isSfxPlaying>("isSfxPlaying")
        .def<&C::stopSfx>("stopSfx")
        .def<&C::playLoopedSound>("playLoopedSound")
        .def<&C::stopLoopedSound>("stopLoopedSound")
        .def<&C::setGlobalVar>("setGlobalVar")
        .def<&C::getGlobalVar>("getGlobalVar")
        .def<&C::include>("include")
        .def<&C::isInMinigame>("isInMinigame");
    return functions;
}

// `global` stays empty, so every read and write of a field reaches the game.
void registerGlobalTable(lua_State* luaState)
{
    // The table to be published sits at the bottom and its metatable above it. Each lua_setfield
    // pops the closure it stores, lua_setmetatable pops the metatable, and the last lua_setfield
    // pops the table itself, which leaves the stack balanced.
    lua_newtable(luaState);
    lua_createtable(luaState, 0, 2);
    // Lua calls __index only for a key the table does not hold, with the table and the key as
    // arguments. The closure has no upvalues, so the context is not carried in it.
    lua_pushcclosure(luaState, &HandReadFunctions::forward<&GameScriptContext::getGlobalVarForTable>, 0);
    lua_setfield(luaState, -2, "__index");
    // Called with the table, the key and the new value. The handler must not store the value in
    // the table itself, or later accesses to that key would bypass the model.
    lua_pushcclosure(luaState, &HandReadFunctions::forward<&GameScriptContext::setGlobalVarForTable>, 0);
    lua_setfield(luaState, -2, "__newindex");
    lua_setmetatable(luaState, -2);
    lua_setfield(luaState, LUA_GLOBALSINDEX, "global");
}
}

// Only one context may exist at a time, because the static pointer can name just one. The game is
// held by reference and must outlive the context.
GameScriptContext::GameScriptContext(GameBase& game) : game_(game)
{
    ORB_CHECK(!scriptContextInstance);
    scriptContextInstance = this;
}

// Clearing the pointer lets a later context pass the constructor's check.
GameScriptContext::~GameScriptContext()
{
    ORB_CHECK(scriptContextInstance);
    scriptContextInstance = nullptr;
}

// Prepares one Lua state for scripts. The function tables are static and shared by every state,
// while registration is repeated for each. The libraries have to come first, since the steps after
// them remove or add to what they define.
void GameScriptContext::registerScriptInterface(lua_State* luaState)
{
    // Built once, on whichever thread first compiles a script.
    static const TypedFunctions typedFunctions = buildTypedFunctions();
    static const HandReadFunctions handReadFunctions = buildHandReadFunctions();

    // Only these three are opened here; io, os and package are not, so their functions are absent
    // from the state.
    openLibrary(luaState, luaopen_math, LUA_MATHLIBNAME);
    openLibrary(luaState, luaopen_string, LUA_STRLIBNAME);
    openLibrary(luaState, luaopen_base, "");
    // The base library's loaders would read past the virtual file system;
    // scripts reach other scripts through include alone.
    for (const char* name : {"dofile", "loadfile"})
    {
        // Assigning nil to a global removes it. This has to follow luaopen_base, which would
        // otherwise define both names again.
        lua_pushnil(luaState);
        lua_setglobal(luaState, name);
    }
    typedFunctions.registerInto(luaState, *this);
    registerGlobalTable(luaState);
    handReadFunctions.registerInto(luaState);
}

// Lists the script functions whose arguments name resources, with the position and type of each
// such argument. Positions count from zero: startCutscene's name is argument 0, and
// messageBoxPicture has a script at 1 and a texture at 2. The names must match those given at
// registration. Entries are appended, so a second call would list them twice.
void GameScriptContext::registerDependentFunctions()
{
    const std::optional<std::string> none;
    const std::optional<std::string> fromRoot = "/";
    dependentFuncs_.push_back({"playParticleFx", {{1, DT_Particles, none}}});
    dependentFuncs_.push_back({"playParticleFxSet", {{1, DT_ParticleSet, none}}});
    dependentFuncs_.push_back({"playTopmostAnimset", {{2, DT_AnimationSet, none}}});
    dependentFuncs_.push_back({"messageBox", {{1, DT_Script, none}}});
    dependentFuncs_.push_back({"messageBoxPicture", {{1, DT_Script, none}, {2, DT_Texture, none}}});
    dependentFuncs_.push_back({"messageBoxYesNo", {{1, DT_Script, none}}});
    dependentFuncs_.push_back({"playSfx", {{0, DT_Sound, fromRoot}}});
    dependentFuncs_.push_back({"playEnvSfx", {{0, DT_Sound, fromRoot}}});
    dependentFuncs_.push_back({"playLoopedSound", {{0, DT_Sound, none}}});
    dependentFuncs_.push_back({"startCutscene", {{0, DT_Cutscene, none}}});
    dependentFuncs_.push_back({"gotoSection", {{0, DT_Section, none}}});
    dependentFuncs_.push_back({"gotoLocation", {{0, DT_Location, none}}});
}

// Copies two journal values into members. With no model the members keep what they last held.
void GameScriptContext::refreshCachedState()
{
    const Gamecore::Model* model = findModel();
    if (!model)
        return;
    const Gamecore::JournalBase& journal = model->getJournal();
    journalUpdatePending_ = journal.isUpdateVfxRequested();
    queuedNewGoals_ = journal.getNewGoalCount();
}

void GameScriptContext::preprocessDependentArg(std::string& argument, const std::string& /*scriptPath*/,
                                               const Gamecore::Sections::ExploreObject* contextObject)
{
    substituteObjectVar(argument, contextObject);
}

// Replaces an argument that reads an object's variable with that variable's value as a quoted
// literal. If the object's variable "snd" holds door, the text getObjectVar(this, "snd") becomes
// "door", quotes included. The argument is left untouched when there is no object, when it starts
// differently, or when the variable is not found.
void GameScriptContext::substituteObjectVar(std::string& argument,
                                            const Gamecore::Sections::ExploreObject* contextObject)
{
    if (!contextObject || argument.compare(0, objectVarCall.size(), objectVarCall) != 0)
        return;
    // The search starts just past the opening quote. The prefix is 20 characters long, so for
    // "snd" the closing quote is found at 23 and the name is the 3 characters from 20.
    const std::size_t closingQuote = argument.find('"', objectVarCall.size());
    if (closingQuote == std::string::npos)
    {
        ORB_LOG_ERROR("syntax error: double quote not closed in variable name: %s", argument.c_str());
        return;
    }
    const std::string name = argument.substr(objectVarCall.size(), closingQuote - objectVarCall.size());
    if (const std::string* value = contextObject->findVariable(name))
        argument = "\"" + *value + "\"";
}

// Completes a location name with the root folder and the extension, adding only what is absent.
// With the root "scenes", both "hall" and "scenes/hall.loc" give "scenes/hall.loc", so a path
// already resolved can be passed again.
std::string GameScriptContext::resolveLocationPath(const std::string& locationName)
{
    // Between games there is no root; the name is only given its extension.
    const Gamecore::Model* model = findModel();
    std::string path = locationName;
    if (model)
    {
        // The slash is part of the comparison so that a name under "scenes2" is not taken for one
        // under "scenes".
        const std::string root = model->getRootPath() + "/";
        if (path.compare(0, root.size(), root) != 0)
            path.insert(0, root);
    }
    constexpr std::string_view extension = ".loc";
    // The length is tested first because the subtraction is unsigned: for a shorter path it would
    // wrap, and compare would throw on a position past the end.
    if (path.size() < extension.size() ||
        path.compare(path.size() - extension.size(), extension.size(), extension) != 0)
        path += extension;
    return path;
}

// Gives null when the game has no model, so getModel is called only when there is one. Callers
// look the model up afresh instead of keeping the pointer.
Gamecore::Model* GameScriptContext::findModel() const
{
    return game_.hasModel() ? &game_.getModel() : nullptr;
}

Gamecore::Model* GameScriptContext::findLoggedModel() const
{
    Gamecore::Model* model = findModel();
    if (!model)
        ORB_LOG_ERROR("no game model");
    return model;
}

// The current explore object is passed along as the context for the path. A missing model and an
// unknown path both log the same message and return null, so callers need a single test.
Gamecore::Sections::ExploreObject* GameScriptContext::getLoggedExploreObject(const std::string& path) const
{
    ORB_SCRIPT_FUNCTION_PREFIX();
    Gamecore::Model* model = findModel();
    Gamecore::Sections::ExploreObject* object =
        model ? model->getExploreObjectByPath(path, getCurrentExploreObject()) : nullptr;
    if (!object)
        ORB_LOG_ERROR("Can't find object \"%s\"", path.c_str());
    return object;
}

// Pushes exactly one value on every path, nil included, because the caller tells Lua there is one
// result. `offset` is the number of arguments before the key: 1 for the metatable call, where the
// table comes first and the key is at index 2.
void GameScriptContext::writeGlobalVarToLua(lua_State* luaState, int offset) const
{
    ORB_SCRIPT_FUNCTION_PREFIX();
    const Gamecore::Model* model = findModel();
    ORB_CHECK(model);
    if (!model)
    {
        lua_pushnil(luaState);
        return;
    }
    // lua_isstring also accepts numbers, so global[5] looks up the variable "5".
    if (!lua_isstring(luaState, offset + 1))
    {
        lua_pushnil(luaState);
        ORB_LOG_ERROR(invalidArguments);
        return;
    }
    const std::optional<Gamecore::VariableVal> value = model->getVariable(lua_tostring(luaState, offset + 1));
    // A variable that was never set reads as nil, as a missing field of an ordinary table would.
    if (!value)
    {
        lua_pushnil(luaState);
        return;
    }
    switch (value->getType())
    {
    case Gamecore::VariableVal::VVT_String:
        // The length is passed explicitly, so a value containing zero bytes arrives whole.
        lua_pushlstring(luaState, value->getString().data(), value->getString().size());
        break;
    case Gamecore::VariableVal::VVT_Number:
        lua_pushnumber(luaState, value->getNumber());
        break;
    case Gamecore::VariableVal::VVT_Bool:
        lua_pushboolean(luaState, value->getBool() ? 1 : 0);
        break;
    default:
        lua_pushnil(luaState);
        break;
    }
}

// Stores the value that follows the key, with `offset` counted as in writeGlobalVarToLua.
// Assigning nil removes the variable, so it reads as nil afterwards. Tables, functions and other
// types are logged and leave the variable as it was.
void GameScriptContext::readGlobalVarFromLua(lua_State* luaState, int offset) const
{
    ORB_SCRIPT_FUNCTION_PREFIX();
    Gamecore::Model* model = findModel();
    ORB_CHECK(model);
    if (!model)
        return;
    if (!lua_isstring(luaState, offset + 1))
    {
        ORB_LOG_ERROR(invalidArguments);
        return;
    }
    // Taken before the value is read: reading a number as text would turn
    // the key's slot into a string.
    const std::string name = lua_tostring(luaState, offset + 1);
    const int valueIndex = offset + 2;
    // True for numbers as well as strings, so assigning 5 takes this branch and passes on the text
    // "5". Booleans and nil fail the test and are told apart below.
    if (lua_isstring(luaState, valueIndex))
    {
        // A number is kept in Lua's own text form of it.
        model->setVariable(name, Gamecore::VariableVal(ScriptBinding::textAt(luaState, valueIndex)));
    }
    else if (lua_type(luaState, valueIndex) == LUA_TBOOLEAN)
        model->setVariable(name, Gamecore::VariableVal(lua_toboolean(luaState, valueIndex) != 0));
    else if (lua_type(luaState, valueIndex) == LUA_TNIL)
        model->removeVariable(name);
    else
        ORB_LOG_ERROR("Unsupported value type (must be string, number, boolean or nil) for variable \"%s\"",
                      name.c_str());
}

// The offset of 1 skips the table that Lua passes first; the returned 1 is the number of results
// left on the stack.
int GameScriptContext::getGlobalVarForTable(lua_State* luaState)
{
    writeGlobalVarToLua(luaState, 1);
    return 1;
}

int GameScriptContext::setGlobalVarForTable(lua_State* luaState)
{
    readGlobalVarFromLua(luaState, 1);
    return 0;
}

// Also what scripts reach as print. Outside developer mode the text is dropped. It is logged
// through "%s", so percent signs in a script's text are not read as format codes.
void GameScriptContext::logWarning(const std::string& text)
{
    if (GlobalConfig::instance().devMode_)
        ORB_LOG_NOTICE("%s", text.c_str());
}
}
