// The script functions for sections, rounds, the pause, the HUD's switches,
// the scripted puzzle, the tutorial and hints, and the product's that act on
// the model, called while the game state
// has no model: in its first moments, before the main menu's game is built.
// Each logs that there is no game model and gives its empty answer.
#include "game/src/fsm/tests/script_game.h"

#include "game/src/fsm/fsm_game_script_context.h"
#include "game/src/spec/game.h"

#include "fini/state_impl.h"
#include "fini/state_registration.h"
#include "engine/internals/logger/logger.h"
#include "engine/internals/logger/testing/log_capture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using ScriptTesting::Results;

// One row pairs a Lua chunk with the exact values its run must return. An empty list means the
// function returned nothing at all, which is a different answer from "false", so the two must not
// be swapped when a row is added.
struct Call
{
    const char* source;
    Results results;
};

// A row's position is its key: the state below records its calls in this order and the test
// compares by index. Every chunk starts with return, so that a value from a function meant to
// answer nothing would show up in the results.
const Call calls[] = {
    {"return gotoSection('yard')", {}},
    {"return gotoLocation('workshop')", {}},
    {"return isInSection('yard')", {"false"}},
    {"return isInLocation('yard')", {"false"}},
    {"return notifyHobObjectClicked('coin')", {}},
    {"return pauseGame()", {}},
    {"return unpauseGame()", {}},
    {"return enableHud(true)", {}},
    {"return disableHud(true)", {}},
    {"return enableInventory()", {}},
    {"return disableInventory()", {}},
    {"return enableJournal()", {}},
    {"return disableJournal()", {}},
    {"return enableHintBottle()", {}},
    {"return disableHintBottle()", {}},
    {"return startScriptPuzzle('yard.gate', 'progress', 2)", {}},
    {"return endScriptPuzzle('yard.gate')", {}},
    {"return isTutorialEnabled()", {"false"}},
    {"return setTutorialEnabled(true)", {}},
    {"return showInfoTutorial(1, 2, 'tutorial/text', '')", {}},
    {"return showInfoJournalTutorial(1, 2, 'tutorial/text', '')", {}},
    {"return showInfoHintBottleTutorial(1, 2, 'tutorial/text', '')", {}},
    {"return showObjectTutorial('yard.gate', 1, 2, 'tutorial/text')", {}},
    {"return enableHintAutoRefill()", {}},
    {"return disableHintAutoRefill()", {}},
    {"return forceRefillHint()", {}},
    // The product's.
    {"return enableHudSides()", {}},
    {"return disableHudSides()", {}},
    {"return enableMap('present_days')", {}},
    {"return disableMap('present_days')", {}},
    {"return isMapEnabled('present_days')", {"false"}},
    {"return addKnownMapLocation('present_days', 'yard')", {}},
    {"return isMapLocationKnown('present_days', 'yard')", {"false"}},
    {"return addMapMarker('present_days', 'goal', true)", {}},
    {"return removeMapMarker('present_days', 'goal', true)", {}},
    {"return isMapMarkerActive('present_days', 'goal')", {"false"}},
    {"return removeAllMapGoalMarkers('present_days')", {}},
    {"return playJournalUpdateVfx()", {}},
    {"return playJournalUpdateVfx(1, 2)", {}},
    {"return debug_clearAllMapMarkers()", {}},
    {"return debug_addMapMarkers(0, 1)", {}},
    {"return debug_enableAllMapLocations()", {}},
    {"return showVeltoMessage('happy', 'text', 'next.lua')", {}},
    {"return enableHintBottleInterference()", {}},
    {"return disableHintBottleInterference()", {}},
    {"return startNewChapter()", {}},
    {"return onEtherSymbolClick(1)", {}},
    {"return resetEther()", {}},
    {"return skipEther()", {}},
    {"return pz26_isPipeSolved('pipes', 0)", {"false"}},
};

// What one call did, kept as plain data because the test body looks at it only after the main menu
// is reached, when the moment without a model is past.
struct Seen
{
    // Starts as true so that a record nobody filled in fails the test's check instead of passing
    // it.
    bool hadModel = true;
    Results results;
    std::vector<std::string> errors;
};

// The only link between the state's constructor, which fills the list, and the test body, which
// reads it. As a function's static it is built on first use and outlives the game that filled it.
std::vector<Seen>& seen()
{
    static std::vector<Seen> calls;
    return calls;
}

// Entered with the game state, beside its regions, before the main menu's
// posted reset builds the model: it makes the calls then.
class NoModelCalls : public Fini::DefaultState<FsmStates::Game, NoModelCalls, 2>
{
public:
    NoModelCalls()
    {
        FsmStates::Game& game = ancestor<FsmStates::Game>();
        // Only the first entry records. A later entry of the game state in the same process would
        // otherwise append a second set, and the size check in the test would fail.
        if (!seen().empty())
            return;
        for (const Call& call : calls)
        {
            // A fresh capture for each call, made before the run, so that the errors read below
            // belong to this call alone.
            const LogCapture capture;
            Seen one;
            one.hadModel = game.hasModel();
            one.results = ScriptTesting::runAs(game.getScriptContext(), "/scenes/no_model.lua", nullptr, call.source);
            one.errors = capture.messagesAtLevel(LogLevel::Error);
            seen().push_back(one);
        }
    }
};
// The registration happens while this object is constructed, at program start, so the state is
// known before a test builds a game. Nothing else needs to name it.
const Fini::StateRegistration<NoModelCalls> noModelCallsRegistration;

TEST(ScriptFunctionsWithoutModel, LogThatThereIsNoModelAndAnswerEmpty)
{
    GameHarness game;
    ASSERT_TRUE(Harness::reachMainMenu(game));
    // Must stop the test on failure: the loop indexes the records by the table's length and would
    // read past the end of a shorter list.
    ASSERT_EQ(seen().size(), std::size(calls)) << "the game state was not entered";
    for (std::size_t i = 0; i < std::size(calls); ++i)
    {
        SCOPED_TRACE(calls[i].source);
        EXPECT_FALSE(seen()[i].hadModel);
        EXPECT_EQ(seen()[i].results, calls[i].results);
        // Exactly one error for each call: none would mean a silent refusal, two a call that went
        // on after finding no model. It also guards the index on the next line.
        ASSERT_EQ(seen()[i].errors.size(), 1u) << testing::PrintToString(seen()[i].errors);
        EXPECT_TRUE(seen()[i].errors[0].ends_with("no game model")) << seen()[i].errors[0];
    }
}
}
