// The script functions that steer objects, run as the yard gate's script in
// the real game: what their hand-read arguments accept, that changes wait
// for the end of the dispatch and are then applied by the game state, and
// the timers, cursor overrides and tooltips as later script runs see them.
#include "game/src/fsm/tests/script_game.h"

#include "game/src/fsm/fsm_game_script_context.h"
#include "game/src/fsm/fsm_events.h"
#include "game/src/fsm/location/location_base.h"

#include "game/src/gamecore/explore.h"
#include "game/src/gamecore/explore_object.h"
#include "game/src/gamecore/explore_object_state.h"
#include "game/src/gamecore/model.h"
#include "game/src/gamecore/section.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace ScriptObjectTests
{
using Gamecore::Sections::ExploreObject;
using Gamecore::Sections::ExploreObjectState;
using ScriptTesting::Results;
using ScriptTesting::ScriptGame;

// Keeps a missing text apart from an empty one: no value gives -, an empty string gives ''. The
// cursor cases below depend on that difference.
std::string inQuotes(const std::optional<std::string>& text)
{
    return text ? "'" + *text + "'" : "-";
}

// What the scripts can change of an object, in one line.
std::string snapshot(const ExploreObject& object)
{
    // Null while the object is in transfer. The state's name and tooltip then both print as ?,
    // while the timers and the cursor, which are asked of the object itself, still print.
    const ExploreObjectState* state = object.getCurrentStateIfStable();
    std::string line = "state " + (state ? state->getName() : std::string("?"));
    // Only the names t and u are looked for, so a timer under another name does not show in the
    // line. With both running it reads "timers t u", with neither just "timers".
    line += std::string(" timers") + (object.hasTimer("t") ? " t" : "") + (object.hasTimer("u") ? " u" : "");
    const std::optional<CrcString>& cursor = object.getCursorOverride();
    line += " cursor " + (cursor ? inQuotes(cursor->text) : std::string("-"));
    line += " tooltip " + (state ? inQuotes(state->getTooltip()) : std::string("?"));
    return line;
}

// All tests of the suite share one game, so each must start from the gate that SetUp restores and
// not from what an earlier test left. SetUp resets the gate's state, timers, cursor override and
// closed tooltip; a test that changes anything else in the world, such as hint priorities, has to
// put it back itself.
class ObjectFunctionsTest : public testing::Test
{
protected:
    static void SetUpTestSuite() { world_ = std::make_unique<ScriptGame>(); }
    // Destroys the game when the suite ends instead of leaving it to the destruction of statics at
    // program exit.
    static void TearDownTestSuite() { world_.reset(); }

    void SetUp() override
    {
        gate_ = &world_->gate();
        // The gate at rest, closed, with its own tooltip and one long timer "t".
        world_->game().inDispatch([this] {
            // Covers both a gate resting in another state and one still in transfer; a gate
            // already at rest and closed is left alone.
            if (gate_->getCurrentState()->getName() != "closed" || gate_->isChangingState())
                gate_->gotoState("closed", true);
            // Has to come before the start below: starting a timer whose name is still running is
            // refused with an error and keeps the old time, so "t" would carry over what remained
            // from the previous test.
            gate_->discardAllTimers();
            gate_->startTimer("t", 100.0f);
            gate_->setCursorOverride(std::nullopt);
            // Tooltips belong to states, so this resets the closed state's text only; the one of
            // "open" is not touched here.
            gate_->findState("closed")->setTooltip("tooltips/gate_closed");
        });
        // Settling comes before the two clears, so that handler calls and log lines caused by the
        // reset itself are not counted against the test.
        settle();
        world_->clearHandled();
        world_->game().harness().log().clear();
    }

    // Lets a running transfer finish.
    void settle()
    {
        // 50 steps of 0.1 s give 5 s, ten times the gate's half-second cross-fade. A failed ASSERT
        // returns from this helper only: the failure is recorded, but the calling test carries on.
        ASSERT_TRUE(world_->game().stepUntil([this] { return !gate_->isChangingState(); }, 50));
    }

    static std::unique_ptr<ScriptGame> world_;
    // Borrowed from the shared game and fetched again in each SetUp; the fixture does not own it.
    ExploreObject* gate_ = nullptr;
};
std::unique_ptr<ScriptGame> ObjectFunctionsTest::world_;

// The snapshot of the gate exactly as SetUp leaves it. A call that was refused, or that only asks
// a question, must still give this line.
constexpr const char* atRest = "state closed timers t cursor - tooltip 'tooltips/gate_closed'";

struct ArgumentCase
{
    const char* source;
    Results results;
    // The one error the call logs, after its prefixes; none when empty.
    std::string error;
    // The gate once the posted events were applied.
    std::string after;
};

// The full message for a refused call, led by the path of the script that made it. For "setCursor"
// it ends in "GameScriptContext::setCursor() : used with invalid parameters!".
std::string invalidParameters(const char* function)
{
    return std::string(ScriptGame::gateScript) + ": FsmStates::GameScriptContext::" + function +
           "() : used with invalid parameters!";
}

TEST_F(ObjectFunctionsTest, HandReadArgumentsAreTestedOneByOneAndARefusedCallPostsNothing)
{
    // The quote is left open on purpose: each row adds the name it looked for and the closing
    // quote.
    const std::string cantFind = "Can't find object \"";
    // The rows pin these rules: a number passes for a string and is read as its text (5 becomes
    // '5'), a numeric string passes for a number ('2.5'), while nil, booleans and tables are
    // refused where tried. Surplus arguments are ignored. Refused questions still answer false. An
    // empty text means different things: for setCursor it is an override with empty text, for
    // setTooltip it removes the tooltip.
    const std::vector<ArgumentCase> cases = {
        {"startTimer('gate', 'u')", {}, invalidParameters("startTimer"), atRest},
        {"startTimer('gate', 'u', true)", {}, invalidParameters("startTimer"), atRest},
        {"startTimer('gate', 'u', {})", {}, invalidParameters("startTimer"), atRest},
        {"startTimer(nil, 'u', 1)", {}, invalidParameters("startTimer"), atRest},
        {"startTimer('gate', 'u', '2.5')", {}, "", "state closed timers t u cursor - tooltip 'tooltips/gate_closed'"},
        {"startTimer('gate', 'u', 1, 'more', {})",
         {},
         "",
         "state closed timers t u cursor - tooltip 'tooltips/gate_closed'"},
        {"startTimer('nowhere', 'u', 1)", {}, cantFind + "nowhere\"", atRest},
        {"discardTimer('gate')", {}, invalidParameters("discardTimer"), atRest},
        {"discardTimer({}, 't')", {}, invalidParameters("discardTimer"), atRest},
        {"discardTimer('gate', 't')", {}, "", "state closed timers cursor - tooltip 'tooltips/gate_closed'"},
        {"discardTimer('gate', 'never')", {}, "", atRest},
        {"setCursor('gate')", {}, invalidParameters("setCursor"), atRest},
        {"setCursor('gate', false)", {}, invalidParameters("setCursor"), atRest},
        {"setCursor('gate', '')", {}, "", "state closed timers t cursor '' tooltip 'tooltips/gate_closed'"},
        {"setCursor('gate', 5)", {}, "", "state closed timers t cursor '5' tooltip 'tooltips/gate_closed'"},
        {"setCursor(5, 'hand')", {}, cantFind + "5\"", atRest},
        {"setTooltip('gate')", {}, invalidParameters("setTooltip"), atRest},
        {"setTooltip('gate', nil)", {}, invalidParameters("setTooltip"), atRest},
        {"setTooltip('gate', '')", {}, "", "state closed timers t cursor - tooltip -"},
        {"setTooltip('gate', 'tips/x', 'extra')", {}, "", "state closed timers t cursor - tooltip 'tips/x'"},
        {"return isInState('gate')", {"false"}, invalidParameters("isInState"), atRest},
        {"return isInState({}, 'closed')", {"false"}, invalidParameters("isInState"), atRest},
        {"return isInState('gate', 'closed', 1)", {"true"}, "", atRest},
        {"return isInState('gate', 'Closed')", {"false"}, "", atRest},
        {"return isInState('nowhere', 'closed')", {"false"}, cantFind + "nowhere\"", atRest},
        {"return getStateName()", {"false"}, invalidParameters("getStateName"), atRest},
        {"return getStateName(true)", {"false"}, invalidParameters("getStateName"), atRest},
        {"return getStateName(12)", {"false"}, cantFind + "12\"", atRest},
        {"return getStateName('gate')", {"'closed'"}, "", atRest},
        {"return getStateName('yard.gate')", {"'closed'"}, "", atRest},
        {"return hasTimer('gate', 't'), hasTimer('gate', 'u')", {"true", "false"}, "", atRest},
        {"return hasTimer('nowhere', 't')", {"false"}, cantFind + "nowhere\"", atRest},
        {"discardAllTimers('gate')", {}, "", "state closed timers cursor - tooltip 'tooltips/gate_closed'"},
        {"gotoState('nowhere', 'open')", {}, cantFind + "nowhere\"", atRest},
    };
    for (const ArgumentCase& c : cases)
    {
        SCOPED_TRACE(c.source);
        // The framework calls SetUp once for a test, so it is called by hand here to give every
        // row a gate at rest and an empty log.
        SetUp();
        EXPECT_EQ(world_->run(c.source), c.results);
        settle();
        const std::vector<std::string> errors = world_->errors();
        // The streamed front() is evaluated only when the check fails, that is when the list has
        // an entry, so it is not called on an empty list.
        if (c.error.empty())
            EXPECT_TRUE(errors.empty()) << errors.front();
        else
        {
            // Guards front() below, and ends the whole test at the first row with a wrong count
            // instead of going on to the next row.
            ASSERT_EQ(errors.size(), 1u);
            EXPECT_TRUE(errors.front().ends_with(c.error)) << errors.front();
        }
        EXPECT_EQ(snapshot(*gate_), c.after);
    }
}

TEST_F(ObjectFunctionsTest, ChangesWaitForTheEndOfTheDispatchAndApplyInCallOrder)
{
    // Within the run every question still sees the gate as it was.
    EXPECT_EQ(world_->run("startTimer('gate', 'u', 2)\n"
                          "discardTimer('gate', 't')\n"
                          "setCursor('gate', 'hand')\n"
                          "setTooltip('gate', '')\n"
                          "return hasTimer('gate', 'u'), hasTimer('gate', 't'), isInState('gate', 'closed'), "
                          "getStateName('gate')"),
              (Results{"false", "true", "true", "'closed'"}));
    // No step is needed before looking: by the time run returns, the dispatch is over and the
    // posted changes are applied. Here u was started, t discarded, and the empty tooltip became no
    // tooltip.
    EXPECT_EQ(snapshot(*gate_), "state closed timers u cursor 'hand' tooltip -");
    EXPECT_EQ(world_->run("return hasTimer('gate', 'u'), hasTimer('gate', 't')"), (Results{"true", "false"}));

    // What a chunk posted before it failed still happens.
    SetUp();
    // Level 0 makes Lua's error add no position to the message, so the result is exactly "error:
    // stop". The third call is never reached, so the cursor stays 'hand'.
    EXPECT_EQ(world_->run("setCursor('gate', 'hand') error('stop', 0) setCursor('gate', 'never')"),
              Results{"error: stop"});
    EXPECT_EQ(snapshot(*gate_), "state closed timers t cursor 'hand' tooltip 'tooltips/gate_closed'");

    // A discard posted after a start removes the timer just started; a
    // start after a discard of the same name keeps it.
    SetUp();
    // Applied in the other order, the discard would find nothing and u would survive.
    world_->run("startTimer('gate', 'u', 2) discardTimer('gate', 'u')");
    EXPECT_FALSE(gate_->hasTimer("u"));
    // SetUp left t running, so this too tells the orders apart: with the start applied first, it
    // would be refused as already launched and the discard would then leave no t.
    world_->run("discardTimer('gate', 't') startTimer('gate', 't', 2)");
    EXPECT_TRUE(gate_->hasTimer("t"));
    // The state named last wins: both changes are applied, in order.
    world_->run("forceGotoState('gate', 'open') forceGotoState('gate', 'closed')");
    settle();
    EXPECT_EQ(gate_->getCurrentState()->getName(), "closed");
    EXPECT_TRUE(world_->errors().empty()) << world_->errors().front();
}

TEST_F(ObjectFunctionsTest, TimersFireOnceThroughOnTimerAndMayBeStartedAgainThere)
{
    world_->recordHandler("onTimer");
    // 0.35 lies between two multiples of the 0.1 s step, so rounding cannot move the moment of
    // firing: after three steps 0.3 s have passed, after the fourth 0.4 s.
    world_->run("startTimer('gate', 'u', 0.35)");
    EXPECT_EQ(world_->run("return hasTimer('gate', 'u')"), Results{"true"});
    world_->game().step(3); // 0.3 s: not yet
    EXPECT_TRUE(world_->handled().empty());
    world_->game().step(1);
    EXPECT_EQ(world_->handled(), std::vector<std::string>{"closed: onTimer(yard.gate, u)"});
    EXPECT_EQ(world_->run("return hasTimer('gate', 'u')"), Results{"false"});
    // Another 0.5 s, longer than the timer's 0.35 s, so a timer that repeated would be heard a
    // second time.
    world_->game().step(5);
    EXPECT_EQ(world_->handled().size(), 1u) << "fires once";

    // The timer is gone when the handler runs: it may start its namesake.
    world_->clearHandled();
    // The new handler goes into the Lua state of the gate's current state and replaces the
    // recording one there, so it has to call recordCall itself. The global "again" limits it to
    // one restart; without it the timer would renew itself each time it fired.
    lua_State* luaState = gate_->getCurrentState()->getLuaState();
    luaL_dostring(luaState, "function onTimer(this, name) recordCall('onTimer', this, name)\n"
                            "  if not again then again = true startTimer(this, name, 0.15) end end");
    world_->run("startTimer('gate', 'u', 0.15)");
    // The first timer of 0.15 s fires on the second step and the one started in the handler needs
    // two more, so five steps hold both with one to spare.
    world_->game().step(5);
    EXPECT_EQ(world_->handled(),
              (std::vector<std::string>{"closed: onTimer(yard.gate, u)", "closed: onTimer(yard.gate, u)"}));
    EXPECT_TRUE(world_->errors().empty()) << world_->errors().front();
}

TEST_F(ObjectFunctionsTest, TimersAtZeroNeverFireAndASecondStartKeepsTheFirstTime)
{
    world_->recordHandler("onTimer");
    world_->run("startTimer('gate', 'zero', 0) startTimer('gate', 'below', -1) startTimer('gate', 'u', 0.25)");
    // Sent in a run of its own while u still has its 0.25 s ahead. The refusal logs two errors:
    // the message about the timer, then a line that ends with the script's path.
    world_->run("startTimer('gate', 'u', 50)");
    const std::vector<std::string> errors = world_->errors();
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_TRUE(errors[0].ends_with("Gamecore::Explore: trying to add already launched timer 'u'")) << errors[0];
    EXPECT_TRUE(errors[1].ends_with(ScriptGame::gateScript)) << errors[1];
    // 0.3 s pass, enough for the first 0.25 s. Had the second start replaced the time with 50,
    // nothing would have been heard yet.
    world_->game().step(3);
    EXPECT_EQ(world_->handled(), std::vector<std::string>{"closed: onTimer(yard.gate, u)"});
    // Two more seconds show that timers started at zero or below neither fire nor vanish: they
    // stay listed until a script discards them.
    world_->game().step(20);
    EXPECT_EQ(world_->run("return hasTimer('gate', 'zero'), hasTimer('gate', 'below')"), (Results{"true", "true"}));
    world_->run("discardTimer('gate', 'zero')");
    EXPECT_EQ(world_->run("return hasTimer('gate', 'zero'), hasTimer('gate', 'below')"), (Results{"false", "true"}));
    world_->run("discardAllTimers('gate')");
    EXPECT_EQ(world_->run("return hasTimer('gate', 'below')"), Results{"false"});
    // Still only the call from u, so discarding a timer does not run its handler.
    EXPECT_EQ(world_->handled().size(), 1u);
}

TEST_F(ObjectFunctionsTest, DuringATransferTimersExpireUnheardAndOnlyAForcedChangeIsTaken)
{
    // The gate's closed-to-open change is a half-second cross-fade.
    world_->recordHandler("onTimer");
    // The changes apply in call order, so the timer is started when the transfer is already under
    // way, and is accepted all the same.
    world_->run("gotoState('gate', 'open') startTimer('gate', 'u', 0.15)");
    ASSERT_TRUE(gate_->isChangingState());
    EXPECT_EQ(world_->run("return getStateName('gate'), isInState('gate', 'open'), isInState('gate', 'closed')"),
              (Results{"'__unknown__'", "false", "false"}));
    // 0.2 s are past the timer's 0.15 s but well short of the half-second cross-fade, so it
    // expires inside the transfer: gone from the object, with no handler called.
    world_->game().step(2);
    EXPECT_EQ(world_->run("return hasTimer('gate', 'u')"), Results{"false"});
    EXPECT_TRUE(world_->handled().empty());

    // Leaves only the next run's messages in the log, so that the two errors can be matched by
    // position; they come in the order of the calls.
    world_->game().harness().log().clear();
    world_->run("setTooltip('gate', 'tips/late') gotoState('gate', 'closed')");
    const std::vector<std::string> errors = world_->errors();
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0], "Trying to set tooltip while object 'yard.gate' is not in stable state");
    EXPECT_EQ(errors[1], "ExploreObject::gotoState: trying to change state of object 'gate' to 'closed' while it is "
                         "in transfer from state to state");
    ASSERT_TRUE(gate_->isChangingState());

    // The forced change is complete when the run returns: the transfer is dropped and the gate is
    // stable in "closed" without a step or a settle.
    world_->run("forceGotoState('gate', 'closed')");
    EXPECT_FALSE(gate_->isChangingState());
    EXPECT_EQ(world_->run("return getStateName('gate')"), Results{"'closed'"});
    // The refused tooltip must have reached neither end of the transfer. This line checks "open";
    // the snapshot at the end of the test checks "closed".
    EXPECT_EQ(gate_->findState("open")->getTooltip(), std::optional<std::string>("tooltips/gate_open"));

    world_->game().harness().log().clear();
    world_->run("gotoState('gate', 'ajar')");
    EXPECT_EQ(world_->errors(),
              std::vector<std::string>{"ExploreObject::gotoState: trying to go in unexistent state 'ajar'"});
    EXPECT_EQ(snapshot(*gate_), atRest);
}

// Goes to "open" and back. The open state shows its own tooltip, and 'tips/shut' is there again on
// return, so leaving a state does not reset its text. The cursor and timer t stay through both
// changes.
TEST_F(ObjectFunctionsTest, ATooltipBelongsToTheStateAndACursorOverrideToTheObject)
{
    world_->run("setTooltip('gate', 'tips/shut') setCursor('gate', 'hand')");
    world_->run("forceGotoState('gate', 'open')");
    settle();
    EXPECT_EQ(snapshot(*gate_), "state open timers t cursor 'hand' tooltip 'tooltips/gate_open'");
    world_->run("forceGotoState('gate', 'closed')");
    settle();
    EXPECT_EQ(snapshot(*gate_), "state closed timers t cursor 'hand' tooltip 'tips/shut'");
}

TEST_F(ObjectFunctionsTest, HintQuestionCountsStableStatesWithABottlePriority)
{
    Gamecore::Sections::Explore& yard = *world_->game().section("yard").getExplore();
    // Holds plain pointers to the yard's states together with their old priorities, so it is good
    // only while those states exist.
    std::vector<std::pair<ExploreObjectState*, std::optional<std::int32_t>>> saved;
    yard.forEachObject([&saved](ExploreObject& object) {
        // Saves each priority before clearing it. With all of the yard's cleared, the answers
        // below depend on the gate alone.
        object.forEachState([&saved](ExploreObjectState& state) {
            saved.emplace_back(&state, state.getHintBottlePriority());
            state.setHintBottlePriority(std::nullopt);
        });
    });
    EXPECT_EQ(world_->run("return isAnyObjectHintAvailable()"), Results{"false"});
    // The gate is still closed here, so its only priority sits on a state it is not in.
    gate_->findState("open")->setHintBottlePriority(3);
    EXPECT_EQ(world_->run("return isAnyObjectHintAvailable()"), Results{"false"}) << "only the current state counts";
    world_->run("gotoState('gate', 'open')");
    EXPECT_EQ(world_->run("return isAnyObjectHintAvailable()"), Results{"false"}) << "not during its transfer";
    settle();
    EXPECT_EQ(world_->run("return isAnyObjectHintAvailable()"), Results{"true"});
    EXPECT_TRUE(world_->errors().empty()) << world_->errors().front();
    // Later tests use the same game, so the priorities must go back. The body above uses no ASSERT
    // of its own, as one that failed would leave the test before this loop.
    for (const auto& [state, priority] : saved)
        state->setHintBottlePriority(priority);
}

TEST_F(ObjectFunctionsTest, TheExploreStateShowsTheOverridesAndAnswersWhatIsUnderTheMouse)
{
    // The middle of the points over the closed gate.
    Gamecore::Section& yard = world_->game().section("yard");
    std::vector<std::pair<int, int>> over;
    // Tries the centre of every 8 by 8 cell of a 1024 by 768 screen, 128 by 96 points, and keeps
    // those where the gate is what gets picked, leaving out parts covered by another object.
    for (int y = 4; y < 768; y += 8)
        for (int x = 4; x < 1024; x += 8)
        {
            // Taken anew for each point, so the section's view is locked only while one pick is
            // made and not for the whole scan.
            const std::lock_guard lock(yard.getViewLock());
            if (yard.getExplore()->pickObject(x, y) == gate_)
                over.emplace_back(x, y);
        }
    ASSERT_FALSE(over.empty());
    // The points were gathered row by row, so the middle entry comes from a middle row of the
    // gate. As it was itself picked, it is sure to hit, which an average of the coordinates would
    // not be for an irregular shape.
    const auto [x, y] = over[over.size() / 2];
    world_->game().harness().pushMouseMove(x, y);
    // The steps let the game take in the mouse move before a script asks what is under it.
    world_->game().step(2);
    EXPECT_EQ(world_->run("return isMouseOverObject('gate'), isMouseOverObject('rope'), isMouseOverObject('nowhere')"),
              (Results{"true", "false", "false"}));
    world_->game().harness().pushMouseMove(5, 5);
    world_->game().step(2);
    EXPECT_EQ(world_->run("return isMouseOverObject('gate')"), Results{"false"});

    // What the player sees over the gate: the cursor and tooltip scripts set.
    const auto shown = [&, x = x, y = y] {
        // The events carry pointers to these locals, and whoever handles them writes the answer
        // there before process returns. What nobody fills in prints as -. The point travels in the
        // event, so the gate is asked about although the mouse now rests at 5, 5.
        std::optional<CrcString> cursor;
        std::optional<CrcString> tooltip;
        std::string text;
        world_->game().process(FsmEvents::UpdateCursor(x, y, &cursor));
        world_->game().process(FsmEvents::UpdateCursorTooltip(x, y, &tooltip, &text));
        return (cursor ? cursor->text : "-") + " " + (tooltip ? tooltip->text : "-");
    };
    // Without an override the gate still has a cursor of its own, "active", so the later 'hand' is
    // seen to replace it.
    EXPECT_EQ(shown(), "active tooltips/gate_closed");
    world_->run("setCursor('gate', 'hand') setTooltip('gate', 'tips/x')");
    EXPECT_EQ(shown(), "hand tips/x");
}
}
