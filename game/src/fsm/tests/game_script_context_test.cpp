/*
 * Runs short Lua chunks in a live game and checks what the script context gives back, logs and
 * writes into the game model. The tests of the main fixture share a single game, so variables,
 * journal entries and gate settings made by one test are still there for the next, and what could
 * disturb others is put back by hand. Results come back as text, with Lua strings in single
 * quotes, and failures are mostly read from the captured log, which is why the log is cleared so
 * often. Later tests call the context directly from C++ to check its scan of script text for the
 * resources a script names.
 */
#include "game/src/fsm/tests/script_game.h"

#include "game/src/fsm/fsm_game_script_context.h"
#include "game/src/fsm/game_base.h"
#include "game/src/gamecore/explore_object.h"
#include "game/src/gamecore/model.h"
#include "game/src/gamecore/variable_val.h"
#include "game/src/helpers/resource_pack.h"
#include "game/src/spec/journal/gamecore/journal.h"

#include "engine/internals/logger/logger.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace
{
using Gamecore::ScriptContext;
using ScriptTesting::Results;
using ScriptTesting::ScriptGame;

// The names a fresh Lua state of the game holds: Lua's base library (without its file
// loaders), math and string, the game's functions and `global`. Later parts
// of the script interface add theirs here.
const std::vector<std::string> freshGlobalNames = {"_G",
                                                   "_VERSION",
                                                   "addInventoryItem",
                                                   "addInventoryItemFromMessageBox",
                                                   "addInventoryItemFromMouse",
                                                   "assert",
                                                   "clearHobObjectOverlapped",
                                                   "closeTutorial",
                                                   "collectgarbage",
                                                   "coroutine",
                                                   "disableHintAutoRefill",
                                                   "disableHintBottle",
                                                   "disableHud",
                                                   "disableInventory",
                                                   "disableJournal",
                                                   "discardAllTimers",
                                                   "discardTimer",
                                                   "dropInventoryItem",
                                                   "enableHintAutoRefill",
                                                   "enableHintBottle",
                                                   "enableHud",
                                                   "enableInventory",
                                                   "enableJournal",
                                                   "endGame",
                                                   "endScriptPuzzle",
                                                   "error",
                                                   "fadeIn",
                                                   "fadeInLoc",
                                                   "fadeOut",
                                                   "fadeOutLoc",
                                                   "finishCutscene",
                                                   "forceGotoState",
                                                   "forceHideAllReactives",
                                                   "forceRefillHint",
                                                   "gcinfo",
                                                   "getActiveInventoryItem",
                                                   "getCutsceneSubtitlesIndex",
                                                   "getGlobalVar",
                                                   "getLastDialogResult",
                                                   "getNumCutsceneSubtitles",
                                                   "getObjectVar",
                                                   "getStateName",
                                                   "getStringNextIndex",
                                                   "getfenv",
                                                   "getmetatable",
                                                   "global",
                                                   "gotoLocation",
                                                   "gotoSection",
                                                   "gotoState",
                                                   "hasTimer",
                                                   "include",
                                                   "ipairs",
                                                   "isAnyObjectHintAvailable",
                                                   "isInLocation",
                                                   "isInMinigame",
                                                   "isInSection",
                                                   "isInState",
                                                   "isInventoryItemAssembled",
                                                   "isItemInInventory",
                                                   "isLoopedSoundPlaying",
                                                   "isMouseOverObject",
                                                   "isSfxPlaying",
                                                   "isTextAutoAdvanceEnabled",
                                                   "isTutorialEnabled",
                                                   "load",
                                                   "loadstring",
                                                   "lockControls",
                                                   "logWarning",
                                                   "math",
                                                   "messageBox",
                                                   "messageBoxPicture",
                                                   "messageBoxYesNo",
                                                   "moveToNextCutsceneSubtitles",
                                                   "newproxy",
                                                   "next",
                                                   "notifyHobObjectClicked",
                                                   "notifyHobObjectFound",
                                                   "openSurveyScreen",
                                                   "pairs",
                                                   "pauseGame",
                                                   "pcall",
                                                   "pickInventoryItem",
                                                   "playEnvSfx",
                                                   "playLoopedSound",
                                                   "playNamedMusicPlaylist",
                                                   "playParticleFx",
                                                   "playParticleFxSet",
                                                   "playSfx",
                                                   "playTopmostAnimset",
                                                   "print",
                                                   "rawequal",
                                                   "rawget",
                                                   "rawset",
                                                   "removeInventoryItem",
                                                   "select",
                                                   "setCursor",
                                                   "setCursorItemVisible",
                                                   "setGlobalVar",
                                                   "setHobObjectOverlapped",
                                                   "setObjectVar",
                                                   "setTooltip",
                                                   "setTutorialEnabled",
                                                   "setfenv",
                                                   "setmetatable",
                                                   "showInfoHintBottleTutorial",
                                                   "showInfoJournalTutorial",
                                                   "showInfoTutorial",
                                                   "showObjectTutorial",
                                                   "showReactiveText",
                                                   "showReactiveTextInMousePos",
                                                   "showReactiveTooltip",
                                                   "startCutscene",
                                                   "startHobRound",
                                                   "startScriptPuzzle",
                                                   "startTimer",
                                                   "stopLoopedSound",
                                                   "stopNamedMusicPlaylist",
                                                   "stopSfx",
                                                   "string",
                                                   "tonumber",
                                                   "tostring",
                                                   "type",
                                                   "unlockControls",
                                                   "unpack",
                                                   "unpauseGame",
                                                   "wasItemInInventory",
                                                   "xpcall"};

// What the product's context adds to them.
const std::vector<std::string> productGlobalNames = {"addKnownMapLocation",
                                                     "addMapMarker",
                                                     "debug_addMapMarkers",
                                                     "debug_clearAllMapMarkers",
                                                     "debug_enableAllMapLocations",
                                                     "disableHintBottleInterference",
                                                     "disableHudSides",
                                                     "disableMap",
                                                     "enableGrayVisualEffect",
                                                     "enableHintBottleInterference",
                                                     "enableHudSides",
                                                     "enableMap",
                                                     "hideCurrentNewGoalNotification",
                                                     "isMapEnabled",
                                                     "isMapLocationKnown",
                                                     "isMapMarkerActive",
                                                     "onEtherSymbolClick",
                                                     "playGrayscaleSplashFx",
                                                     "playJournalUpdateVfx",
                                                     "pz26_isPipeSolved",
                                                     "removeAllMapGoalMarkers",
                                                     "removeMapMarker",
                                                     "resetEther",
                                                     "showVeltoMessage",
                                                     "skipEther",
                                                     "startNewChapter"};

// Keeps one game for the whole suite instead of building one per test. A test that changes the
// context's instance pointer, its execution records or the journal has to restore them before it
// ends, because nothing here rebuilds the game.
class GameScriptContextTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { world_ = std::make_unique<ScriptGame>(); }
    // Destroys the game when the suite ends rather than at static destruction, so the game and its
    // context are gone before another suite builds its own.
    static void TearDownTestSuite() { world_.reset(); }
    // Clears the log and nothing else. Messages from building the game or from an earlier test
    // would otherwise be found by the searches for errors and failed checks.
    void SetUp() override { log().clear(); }

    // Dereferences the pointer without a check, so this and the accessors below it may be used
    // only between the suite's set-up and tear-down.
    static ScriptGame& world() { return *world_; }
    static FsmStates::GameScriptContext& context() { return world().context(); }
    static Gamecore::Model& model() { return world().game().model(); }
    static LogCapture& log() { return world().game().harness().log(); }

private:
    static std::unique_ptr<ScriptGame> world_;
};

// Stays null until SetUpTestSuite runs, so no game is built during static initialisation.
std::unique_ptr<ScriptGame> GameScriptContextTest::world_;

// Compares the full set of globals, so a function added to or removed from the script interface
// fails here until the lists above are changed too.
TEST_F(GameScriptContextTest, AFreshStateHoldsTheLibrariesAndTheGameNamesOnly)
{
    // luaL_newstate opens no libraries, so whatever the walk below finds was put there by
    // registerScriptInterface. The running game's own state would not do, since scripts may have
    // added globals to it.
    lua_State* luaState = luaL_newstate();
    context().registerScriptInterface(luaState);
    std::vector<std::string> names;
    // A nil key tells lua_next to begin at the first entry.
    lua_pushnil(luaState);
    // lua_next takes the key from the top of the stack and pushes the next key with its value; at
    // the end it pushes nothing, so the stack is empty again. LUA_GLOBALSINDEX is a pseudo-index
    // and stays valid however the stack grows.
    while (lua_next(luaState, LUA_GLOBALSINDEX) != 0)
    {
        // Drops the value but leaves the key, which the next lua_next call needs to carry on from.
        lua_pop(luaState, 1);
        // lua_tostring changes a number key into a string in place, which would confuse lua_next.
        // The walk relies on the globals having string keys. The text is copied into the vector,
        // so it outlives the state closed below.
        names.emplace_back(lua_tostring(luaState, -1));
    }
    lua_close(luaState);
    // Lua walks a table in no fixed order, so both lists are sorted before they are compared.
    std::sort(names.begin(), names.end());
    // The running game is the product's.
    std::vector<std::string> expected = freshGlobalNames;
    // The product's names belong among the game's alphabetically, for example addKnownMapLocation
    // after addInventoryItemFromMouse, so appending them calls for the second sort.
    expected.insert(expected.end(), productGlobalNames.begin(), productGlobalNames.end());
    std::sort(expected.begin(), expected.end());
    // Pins the length of the product list on its own, so a name added there needs this number
    // raised as well.
    EXPECT_EQ(productGlobalNames.size(), 26u);
    // Vector equality works in both directions: a missing name, an extra one or a name listed
    // twice all fail.
    EXPECT_EQ(names, expected);

    // print is the game's: one string, nothing else.
    EXPECT_EQ(world().run("return pcall(print, 1)")[0], "false");
    // The quotes inside the expected strings mark Lua strings: type() returns the string function,
    // which is rendered as 'function', while the boolean from pcall above is rendered bare.
    EXPECT_EQ(world().run("return type(coroutine.create), type(string.format), type(math.floor)"),
              (Results{"'function'", "'function'", "'function'"}));
}

// Follows the static instance pointer through construction and destruction. A second context logs
// a failed check but still takes the pointer over, and its destructor leaves null behind instead
// of giving the pointer back to the first.
TEST_F(GameScriptContextTest, TheContextIsTheInstanceWhileItLivesAndASecondOneIsRefused)
{
    // Held so that the pointer can be put back at the end, after the two temporary contexts have
    // overwritten it.
    FsmStates::GameScriptContext& first = context();
    EXPECT_EQ(FsmStates::GameScriptContext::scriptContextInstance, &first);
    {
        // The inner scope makes the destructor run before the null check that follows it.
        FsmStates::GameScriptContext second(world().game().game());
        EXPECT_TRUE(log().hasFailedCheck("!scriptContextInstance"));
        EXPECT_EQ(FsmStates::GameScriptContext::scriptContextInstance, &second);
    }
    // The first context is still alive here but no longer registered, so code that goes through
    // the static pointer would find null until the last line of the test.
    EXPECT_EQ(FsmStates::GameScriptContext::scriptContextInstance, nullptr);
    // Removes the failed check of the second context, so the one expected below has to come from
    // the third.
    log().clear();
    {
        // Destroyed while none is registered.
        FsmStates::GameScriptContext third(world().game().game());
        // Cleared by hand just before the closing brace, so the destructor finds nothing
        // registered. The constructor had set the pointer, and without this line the destructor
        // would have nothing to complain about.
        FsmStates::GameScriptContext::scriptContextInstance = nullptr;
    }
    EXPECT_TRUE(log().hasFailedCheck("scriptContextInstance"));
    // The shared context serves the remaining tests and is itself destroyed at tear-down, where a
    // null pointer would log the same failed check.
    FsmStates::GameScriptContext::scriptContextInstance = &first;
}

// One row of the bridge table: a chunk, what it returns and what it logs.
struct BridgeCase
{
    // Also serves as the trace text that names the row when a check fails.
    const char* source;
    Results results;
    // A part of the one error it logs; none when it logs none.
    const char* error = nullptr;
};

// Every Lua value type through `global` and the two functions; the table
// itself never keeps a key.
TEST_F(GameScriptContextTest, GlobalVariablesCrossTheBridgeByType)
{
    // Set from C++ because a script cannot make a number variable through the bridge: a number
    // assigned in Lua is stored as a string. 2.5 is exact in a float, so it prints without
    // rounding digits.
    model().setVariable("g_game_number", Gamecore::VariableVal(2.5f));
    // The text names g_kept, so the rows that expect it must all try to assign to that variable.
    const char* unsupported = "Unsupported value type (must be string, number, boolean or nil) for variable \"g_kept\"";
    // The rows run in order on one model. The first rejected row stores 'old' in g_kept, and the
    // rows after it rely on finding it untouched. For g_three, 3 is stored as '3': comparing it
    // with 3 is false because the types differ, while adding 1 makes Lua convert it and gives 4.
    // An explicit nil removes a variable, but setGlobalVar with the value left out is an error and
    // keeps the old one. The last row shows the table is still empty, as a raw key would bypass
    // the bridge on later reads.
    const std::vector<BridgeCase> cases = {
        {"return global.g_never, getGlobalVar('g_never')", {"nil", "nil"}},
        {"global.g_text = 'a\"b' return global.g_text, getGlobalVar('g_text')", {"'a\"b'", "'a\"b'"}},
        {"global.g_false = false return global.g_false, type(global.g_false)", {"false", "'boolean'"}},
        {"setGlobalVar('g_true', true) return global.g_true", {"true"}},
        {"global.g_three = 3 return global.g_three, global.g_three == 3, global.g_three + 1", {"'3'", "false", "4"}},
        {"global.g_pi = math.pi return global.g_pi", {"'3.1415926535898'"}},
        {"return global.g_game_number, type(global.g_game_number)", {"2.5", "'number'"}},
        {"global[5] = 'five' return global['5'], getGlobalVar(5)", {"'five'", "'five'"}},
        {"global.g_gone = 'x' global.g_gone = nil return global.g_gone", {"nil"}},
        {"setGlobalVar('g_gone2', 'x') setGlobalVar('g_gone2', nil) return getGlobalVar('g_gone2')", {"nil"}},
        {"global.g_kept = 'old' global.g_kept = {} return global.g_kept", {"'old'"}, unsupported},
        {"global.g_kept = print return global.g_kept", {"'old'"}, unsupported},
        {"global.g_kept = coroutine.create(function() end) return global.g_kept", {"'old'"}, unsupported},
        {"global.g_kept = newproxy() return global.g_kept", {"'old'"}, unsupported},
        {"setGlobalVar('g_kept') return global.g_kept", {"'old'"}, unsupported},
        {"return getGlobalVar(true), getGlobalVar()", {"nil", "nil"}, "called with invalid arguments"},
        {"global[true] = 'x' setGlobalVar({}, 'x') return global[true]", {"nil"}, "called with invalid arguments"},
        {"return rawget(global, 'g_text'), rawget(global, 'g_kept'), next(global)", {"nil", "nil", "nil"}},
    };
    for (const BridgeCase& c : cases)
    {
        SCOPED_TRACE(c.source);
        // Without this, an error logged by one row would count against the next, which may expect
        // none.
        log().clear();
        // Must come before the errors are read, because running the chunk is what logs them.
        EXPECT_EQ(world().run(c.source), c.results);
        const std::vector<std::string> errors = world().errors();
        if (c.error)
        {
            // Stops the test when nothing was logged, since the next line reads the first element.
            ASSERT_FALSE(errors.empty());
            // Looks only at the first error and only for a part of it, because a row such as the
            // one with two bad getGlobalVar calls can log more than one.
            EXPECT_NE(errors[0].find(c.error), std::string::npos) << errors[0];
        }
        else
            EXPECT_EQ(errors, std::vector<std::string>());
    }
    // Looks past Lua at the stored type. The script saw '3' because the model itself holds a
    // string, while false keeps its boolean type.
    EXPECT_EQ(model().getVariable("g_three")->getType(), Gamecore::VariableVal::VVT_String);
    EXPECT_EQ(model().getVariable("g_false")->getType(), Gamecore::VariableVal::VVT_Bool);
    // Assigning nil takes the variable out of the model; it does not leave an empty value behind.
    EXPECT_FALSE(model().getVariable("g_gone"));
}

// Both functions stay callable with the switch off, so scripts need no guard around them; they
// just leave no text in the log.
TEST_F(GameScriptContextTest, PrintAndLogWarningWriteNothingWithoutTheDeveloperSwitch)
{
    EXPECT_EQ(world().run("print('quiet line') logWarning('quiet warning') return 1"), (Results{"1"}));
    // The word occurs in both texts, so one search covers print and logWarning.
    EXPECT_FALSE(log().contains("quiet"));
    // A wrong call still ends the chunk.
    const Results results = world().run("print('a', 'b') return 1");
    // A chunk that fails gives a single result holding the error text, so this guards the read of
    // the first element.
    ASSERT_EQ(results.size(), 1u);
    // The second argument matches no overload, so the error ends the chunk before its return and
    // no 1 comes back. Lua's own print would have accepted both strings.
    EXPECT_EQ(results[0], "error: No matching overload found, candidates:\nvoid print(string)");
}

// Uses no fixture because it needs a game built with other settings. GoogleTest finishes one suite
// before it starts the next, so this game does not overlap with the shared one, whose context
// would clash over the instance pointer.
TEST(GameScriptContextDev, PrintAndLogWarningLogTheirTextWithTheDeveloperSwitch)
{
    ScriptGame world(true);
    // Start-up messages go first, so the count below covers just the two calls.
    world.game().harness().log().clear();
    // The chunk has no return statement, so the result list is empty.
    EXPECT_EQ(world.run("print('printed line') logWarning('warned line')"), Results{});
    // Both functions are expected at Notice level, logWarning included; a line logged at warning
    // level would be missed and the count would fall short.
    const std::vector<std::string> notices = world.game().harness().log().messagesAtLevel(LogLevel::Notice);
    // Matches the end of a line, so whatever the logger puts in front of the text does not matter.
    // The total must be exactly 2, so a line logged twice fails as well.
    EXPECT_EQ(std::count_if(notices.begin(), notices.end(),
                            [](const std::string& line) {
                                return line.ends_with("printed line") || line.ends_with("warned line");
                            }),
              2);
}

// Looks objects up from C++ with no script running, so the test supplies the execution record that
// a running script would have.
TEST_F(GameScriptContextTest, ObjectPathsResolveAgainstTheRunningObjectAndAMissOnlyLogs)
{
    Gamecore::Sections::ExploreObject& gate = world().gate();
    // The record provides the script name for messages and the object that short paths start from:
    // "gate" is found because the running object lies in the same section, while "yard.gate" names
    // the section itself. It must be popped again, as the context is shared.
    context().pushExecutionRecord(ScriptGame::gateScript, &gate);
    EXPECT_EQ(context().getLoggedExploreObject("gate"), &gate);
    EXPECT_EQ(context().getLoggedExploreObject("yard.gate"), &gate);
    EXPECT_TRUE(world().errors().empty());
    // A miss returns null and logs, and does not throw, so callers have to test the pointer.
    EXPECT_EQ(context().getLoggedExploreObject("yard.nothing"), nullptr);
    // Popping before the errors are read is fine, because the message took the script name when it
    // was logged.
    context().popExecutionRecord();
    const std::vector<std::string> errors = world().errors();
    // Exactly one: neither of the two successful lookups nor the pop may add an error.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find(std::string(ScriptGame::gateScript) +
                             ": FsmStates::GameScriptContext::getLoggedExploreObject()"),
              std::string::npos)
        << errors[0];
    // The path is reported as it was passed in, not in a resolved form.
    EXPECT_TRUE(errors[0].ends_with("Can't find object \"yard.nothing\"")) << errors[0];
}

// A game function's messages carry the script and the function's qualified
// name, whatever the function returns and takes.
TEST_F(GameScriptContextTest, GameFunctionsLogUnderTheirOwnQualifiedNames)
{
    // The first two functions log empty parentheses whatever they were given. The object variable
    // functions put the object and variable names into theirs, and setObjectVar leaves out the
    // value 'x'.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"startTimer()", "FsmStates::GameScriptContext::startTimer()"},
        {"return hasTimer('nowhere', 't')", "FsmStates::GameScriptContext::hasTimer()"},
        {"return getObjectVar('nowhere', 'v')", "FsmStates::GameScriptContext::getObjectVar('nowhere', 'v')"},
        {"setObjectVar('nowhere', 'v', 'x')", "FsmStates::GameScriptContext::setObjectVar('nowhere', 'v')"},
    };
    for (const auto& [call, name] : cases)
    {
        log().clear();
        // The results are ignored; these calls are made to fail, and the log is what counts.
        world().run(call);
        const std::vector<std::string> errors = world().errors();
        ASSERT_FALSE(errors.empty()) << call;
        // The separators on both sides fix where the name begins and ends. For hasTimer the line
        // must hold the script path, then ": FsmStates::GameScriptContext::hasTimer() : ", so an
        // extra argument in the parentheses would fail.
        EXPECT_NE(errors[0].find(std::string(ScriptGame::gateScript) + ": " + name + " : "), std::string::npos)
            << errors[0];
    }
}

// The context holds its own copies of the two journal values, which change only when the game
// takes a step. Code that reads them from the context sees the state of the last update.
TEST_F(GameScriptContextTest, EachUpdateCopiesTheJournalsFlagAndQueueLength)
{
    // A cast to a reference throws std::bad_cast if the model holds another kind of journal, so
    // the test fails at once rather than going on with a null pointer.
    auto& journal = dynamic_cast<Gamecore::Journal&>(model().getJournal());
    // A cutscene keeps the journal button from taking the goals to the banner.
    model().getCutscene().setName("held");
    journal.setJournalUpdateVfxRequested(true);
    // Three equal entries are enough, since the context copies the length of the queue and not its
    // contents.
    journal.getNewGoals().assign(3, Gamecore::Journal::MapMarkerDef(Gamecore::MID_PresentDays, "goal"));
    // The journal is already changed here, yet the context still reports the old value, which
    // shows that it does not read through.
    EXPECT_FALSE(context().isJournalUpdatePending());
    world().game().step();
    EXPECT_TRUE(context().isJournalUpdatePending());
    EXPECT_EQ(context().getQueuedNewGoals(), 3u);
    journal.setJournalUpdateVfxRequested(false);
    journal.getNewGoals().clear();
    // Ends the cutscene set up above. The goals are cleared first, so the coming step finds
    // nothing to move to the banner.
    model().getCutscene().reset();
    // A second step shows that the copies also go back down, and leaves the shared context as it
    // was for later tests.
    world().game().step();
    EXPECT_FALSE(context().isJournalUpdatePending());
    EXPECT_EQ(context().getQueuedNewGoals(), 0u);
}

// The table tells the scan which argument of a call names a resource, of what type, and which
// folder it is taken from. Argument indexes start at 0: messageBoxPicture has its script at 1 and
// its texture at 2.
TEST_F(GameScriptContextTest, DependentFunctionsNameTheirResourceArguments)
{
    using F = ScriptContext::DependentFunction;
    // No prefix and "/" are different cases. With "/" the name counts from the root, so
    // playSfx("sfx/a") means /sfx/a; without one, playLoopedSound("loop/c") in the gate's script
    // means /scenes/yard/loop/c, as the scan test below shows.
    const std::optional<std::string> none;
    const std::optional<std::string> root = "/";
    // Compared position by position, so a new entry has to go where the context adds it.
    const std::vector<F> expected = {
        {"include", {{0, ScriptContext::DT_Script, none}}},
        {"playParticleFx", {{1, ScriptContext::DT_Particles, none}}},
        {"playParticleFxSet", {{1, ScriptContext::DT_ParticleSet, none}}},
        {"playTopmostAnimset", {{2, ScriptContext::DT_AnimationSet, none}}},
        {"messageBox", {{1, ScriptContext::DT_Script, none}}},
        {"messageBoxPicture", {{1, ScriptContext::DT_Script, none}, {2, ScriptContext::DT_Texture, none}}},
        {"messageBoxYesNo", {{1, ScriptContext::DT_Script, none}}},
        {"playSfx", {{0, ScriptContext::DT_Sound, root}}},
        {"playEnvSfx", {{0, ScriptContext::DT_Sound, root}}},
        {"playLoopedSound", {{0, ScriptContext::DT_Sound, none}}},
        {"startCutscene", {{0, ScriptContext::DT_Cutscene, none}}},
        {"gotoSection", {{0, ScriptContext::DT_Section, none}}},
        {"gotoLocation", {{0, ScriptContext::DT_Location, none}}},
        // The product's, after the game's.
        {"showVeltoMessage",
         {{0, ScriptContext::DT_AnimationSet, std::string("/hud/common/anims/veltophone/emotions/")}}},
    };
    const std::vector<F>& actual = context().getDependentFunctions();
    // Has to stop the test on a difference, because the loop indexes the actual list by the
    // expected length. The argument counts inside the loop are guarded in the same way.
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
    {
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(actual[i].name, expected[i].name);
        ASSERT_EQ(actual[i].args.size(), expected[i].args.size());
        for (std::size_t a = 0; a < expected[i].args.size(); ++a)
        {
            EXPECT_EQ(actual[i].args[a].index, expected[i].args[a].index);
            EXPECT_EQ(actual[i].args[a].type, expected[i].args[a].type);
            // An optional without a value equals only another one without a value, so a "/" in
            // place of no prefix is caught.
            EXPECT_EQ(actual[i].args[a].prefix, expected[i].args[a].prefix);
        }
    }
}

// Before a call is scanned, an argument that reads a variable of the running object can be
// replaced by that variable's value, so resources named this way are found without running the
// script.
TEST_F(GameScriptContextTest, AnObjectVariableStandsForItsValueInAScannedArgument)
{
    Gamecore::Sections::ExploreObject& gate = world().gate();
    // Stored without quotes; the replacement adds them, so the result looks like a string literal
    // in the source.
    gate.setVariable("sfx", "sfx/door");
    struct Case
    {
        std::string argument;
        bool withObject;
        std::string expected;
        bool logsSyntaxError = false;
    };
    // The match is on the exact spelling: a missing space after the comma, or self in place of
    // this, leaves the argument alone. On a match the whole argument is replaced, so .. ".ogg" is
    // dropped and "sfx/door" remains. An unknown variable, an unclosed quote or a null object
    // leaves the text as it was, and of these rows the unclosed quote alone logs the syntax error.
    const std::vector<Case> cases = {
        {"getObjectVar(this, \"sfx\")", true, "\"sfx/door\""},
        {"getObjectVar(this, \"sfx\") .. \".ogg\"", true, "\"sfx/door\""},
        {"getObjectVar(this, \"missing\")", true, "getObjectVar(this, \"missing\")"},
        {"getObjectVar(this, \"sfx", true, "getObjectVar(this, \"sfx", true},
        {"getObjectVar(this, \"sfx\")", false, "getObjectVar(this, \"sfx\")"},
        {"getObjectVar(this,\"sfx\")", true, "getObjectVar(this,\"sfx\")"},
        {"getObjectVar(self, \"sfx\")", true, "getObjectVar(self, \"sfx\")"},
        {"\"sfx/plain\"", true, "\"sfx/plain\""},
        {"", true, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.argument);
        log().clear();
        // The hook edits its argument in place, so it gets a copy and the row stays intact for the
        // checks.
        std::string argument = c.argument;
        context().preprocessDependentArg(argument, ScriptGame::gateScript, c.withObject ? &gate : nullptr);
        EXPECT_EQ(argument, c.expected);
        // Works both ways: the message must appear for the unclosed quote and must be absent for
        // all other rows.
        EXPECT_EQ(log().contains("syntax error: double quote not closed in variable name: " + c.argument),
                  c.logsSyntaxError);
    }
}

// Scripts may give a location with or without the root and with or without the extension; the
// resolver adds just what is missing.
TEST_F(GameScriptContextTest, LocationNamesBecomeFilesUnderTheGameRoot)
{
    // The root path has no slash at its end, so one is added here.
    const std::string root = model().getRootPath() + "/";
    // The extension counts only at the very end: forest.loc stays as it is, but forest.loc.old
    // becomes forest.loc.old.loc. A name that already starts with the root does not get it a
    // second time.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"forest", root + "forest.loc"},
        {"forest.loc", root + "forest.loc"},
        {root + "forest.loc", root + "forest.loc"},
        {root + "forest", root + "forest.loc"},
        {"lower/cellar", root + "lower/cellar.loc"},
        {"forest.loc.old", root + "forest.loc.old.loc"},
    };
    for (const auto& [name, path] : cases)
        EXPECT_EQ(context().resolveLocationPath(name), path) << name;
}

// The table and both hooks as the scan of an object's script uses them.
TEST_F(GameScriptContextTest, AScanGathersTheNamedResourcesThroughTheHooks)
{
    Gamecore::Sections::ExploreObject& gate = world().gate();
    // Must be set before the scan, which reads the value while it works through the text.
    gate.setVariable("creak", "sfx/from_var");
    // The calls mix the cases: names from the root, names relative to the script's folder, a name
    // held in an object variable, and section and location names.
    const std::string source = "playSfx(\"sfx/a\") playEnvSfx(\"sfx/b\") playLoopedSound(\"loop/c\", \"c\", true)\n"
                               "playSfx(getObjectVar(this, \"creak\"))\n"
                               "messageBoxPicture(\"t\", \"/scenes/yard/gate.lua\", \"note.png\")\n"
                               "gotoSection(\"hall\") gotoLocation(\"forest\")\n";
    Helpers::ResourcePack pack;
    context().parseScriptForDependencies(source, ScriptGame::gateScript, &gate, pack, 511);
    // Tests for presence alone, so the order of the names and any further entries in the pack do
    // not matter.
    auto has = [](const Helpers::ResourcePack::Names& names, const std::string& name) {
        return std::find(names.begin(), names.end(), name) != names.end();
    };
    EXPECT_TRUE(has(pack.getSounds(), "/sfx/a"));
    EXPECT_TRUE(has(pack.getSounds(), "/sfx/b"));
    // Having no prefix in the table, this name is placed in the folder of the gate's script.
    EXPECT_TRUE(has(pack.getSounds(), "/scenes/yard/loop/c"));
    // Takes both steps: the argument is first replaced by "sfx/from_var", then playSfx's "/"
    // prefix makes it /sfx/from_var.
    EXPECT_TRUE(has(pack.getSounds(), "/sfx/from_var"));
    EXPECT_TRUE(has(pack.getTextures(), "/scenes/yard/note.png"));
    // A section keeps its bare name, unlike the sounds and textures above, which become paths.
    EXPECT_TRUE(has(pack.getSections(), "hall"));
    // The location comes out in the form resolveLocationPath gives, with the root in front and the
    // extension added.
    EXPECT_TRUE(has(pack.getLocations(), model().getRootPath() + "/forest.loc"));
}
}
