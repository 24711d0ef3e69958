// What the location state does with the events no region handled: input
// passed to the section in its own coordinates, the development keys, the
// HUD's exclusive panel, hidden-object rounds, the scripts' sound effects and
// the requests of a puzzle that a script runs.
#include "game/src/fsm/location/tests/location_state_test_support.h"

#include "game/src/fsm/root_base.h"

#include "game/src/gamecore/explore.h"
#include "game/src/gamecore/explore_hob_link.h"
#include "game/src/gamecore/explore_object.h"
#include "game/src/gamecore/explore_object_state.h"
#include "game/src/gamecore/inventory.h"
#include "game/src/gamecore/location_base.h"
#include "game/src/gamecore/model.h"
#include "game/src/gamecore/section.h"
#include "game/src/gamecore/variable_val.h"

#include <gtest/gtest.h>

#include <lua.hpp>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace
{
using namespace LocationTesting;
using FsmStates::LocationBase;

// One step of a table test: setUp brings the game into place, act causes the events, events lists
// what must be recorded in that order, and check looks at the state left behind. setUp and check
// may be null, act may not.
struct Case
{
    // Shown with each failure of the case, so it is worded as the behaviour expected.
    const char* name;
    std::function<void(LocationGame&)> setUp;
    std::function<void(LocationGame&)> act;
    // Compared in full and in order, so an empty list claims that nothing but the cursor request
    // is recorded.
    std::vector<std::string> events;
    std::function<void(LocationGame&)> check;
    // The events start a chain (a section or location change) whose later events are not compared.
    bool chain = false;
};

// Runs the cases one after the other in one game; the events each act posted
// are handled before its recorded events are compared.
void runCases(LocationGame& game, const std::vector<Case>& cases)
{
    // The game is not reset between cases: each one starts from what the one before left. Moving,
    // adding or removing a case can therefore change the meaning of its neighbours.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        if (c.setUp)
            c.setUp(game);
        // Cleared after setUp, so that the events and log entries of getting into place, such as a
        // change of section, do not count as results of the act.
        recorded().clear();
        game.harness().log().clear();
        c.act(game);
        // Handles what the act only posted; without it those events would be missing from the
        // comparison.
        game.process(FsmStates::RootBase::EventDummy());
        std::vector<std::string> seen = recorded();
        // The root asks for the cursor every frame.
        const bool cursorExpected = std::any_of(c.events.begin(), c.events.end(), [](const std::string& line) {
            return line.starts_with("LocationEvents::UpdateCursor");
        });
        // A case that expects a cursor line keeps them all, so there the number of requests is
        // compared as well; elsewhere they are noise and are dropped.
        if (!cursorExpected)
            std::erase_if(seen,
                          [](const std::string& line) { return line.starts_with("LocationEvents::UpdateCursor"); });
        // Compares only the start of a chain. With 1 event expected and 5 seen, the last 4 are
        // cut; with fewer seen than expected nothing is cut and the comparison fails.
        if (c.chain)
            seen.resize(std::min(seen.size(), c.events.size()));
        // An EXPECT, not an ASSERT, so the check and the following cases still run after a
        // mismatch.
        EXPECT_EQ(seen, c.events);
        if (c.check)
            c.check(game);
    }
}

// Returns the act unchanged. It marks a case whose lambda handles events itself instead of leaving
// them to the flush in runCases.
std::function<void(LocationGame&)> processing(std::function<void(LocationGame&)> act)
{
    return act;
}

// Makes an act that handles the event at once. The event is copied into the function, but a
// pointer inside it still refers to the test's own variable, which must outlive the run.
template <class E>
std::function<void(LocationGame&)> process(E event)
{
    return [event](LocationGame& game) { game.process(event); };
}

// Makes an act that only queues the event; it is handled when runCases processes its dummy event.
template <class E>
std::function<void(LocationGame&)> post(E event)
{
    return [event](LocationGame& game) { game.post(event); };
}

// Makes a setUp that opens the named section. Only the pointer to the name is kept, so pass a
// string literal.
std::function<void(LocationGame&)> inSection(const char* name)
{
    return [name](LocationGame& game) {
        // A case before may have left the input locked, so it is unlocked even when the section is
        // already the right one.
        game.model().setInputLocked(false);
        if (game.location()->getCurrentSection()->getName() == name)
            return;
        // The section has to be loaded before the request is posted. A failed ASSERT leaves only
        // this lambda, and the case's act still runs.
        ASSERT_TRUE(game.waitLoaded(name));
        game.post(LocationEvents::GotoSection(name, true, true));
        ASSERT_TRUE(game.settleIn(name));
    };
}

// A press unless another kind is given.
std::function<void(LocationGame&)> key(int code, int kind = FsmEvents::KeyboardEvent::KeyDown)
{
    return process(FsmEvents::KeyboardEvent(kind, code));
}

// Makes a check that the log holds the text; on failure the game's errors are printed beside it.
// runCases clears the log before the act, so an older entry cannot satisfy it.
std::function<void(LocationGame&)> logs(std::string text)
{
    return [text = std::move(text)](LocationGame& game) {
        EXPECT_TRUE(game.harness().log().contains(text)) << game.errors();
    };
}

// The section must have an explore part and an object of this name, since the result is a
// reference.
Gamecore::Sections::ExploreObject& object(LocationGame& game, const char* section, const char* name)
{
    Gamecore::Sections::ExploreObject* found = game.section(section).getExplore()->getObject(name);
    EXPECT_NE(found, nullptr) << name;
    return *found;
}

// Lua handlers for the puzzle's requests that keep their arguments in the global "seen".
void installPuzzleHandlers(Gamecore::Sections::ExploreObject& object)
{
    // A fresh Lua state holds nothing but the standard libraries and the two handlers, so "seen"
    // is nil until one of them runs.
    lua_State* lua = luaL_newstate();
    luaL_openlibs(lua);
    luaL_dostring(lua,
                  "function onSkipPuzzle(path, variable) seen = 'skip ' .. path .. ' | ' .. variable end\n"
                  "function onPuzzleHelpRequest(path, variable) seen = 'help ' .. path .. ' | ' .. variable end\n");
    object.getCurrentStateIfStable()->setLuaState(lua);
}

// Gives an empty string while no handler has run, as nil has no text.
std::string seenByPuzzleHandlers(Gamecore::Sections::ExploreObject& object)
{
    lua_State* lua = object.getCurrentStateIfStable()->getLuaState();
    lua_getglobal(lua, "seen");
    const char* text = lua_tostring(lua, -1);
    // Copied before the pop, because Lua may free the string once its value has left the stack.
    // The pop then leaves the stack as it was found.
    std::string seen = text ? text : "";
    lua_pop(lua, 1);
    return seen;
}

// Empty for a missing variable and also for one of another type. Text such as "0.25" is not
// converted, so a result proves that a number was stored.
std::optional<float> numberVariable(const Gamecore::Model& model, const std::string& name)
{
    const std::optional<Gamecore::VariableVal> value = model.getVariable(name);
    if (!value || value->getType() != Gamecore::VariableVal::VVT_Number)
        return std::nullopt;
    return value->getNumber();
}
}

TEST(LocationStateReactions, InputReachesTheSectionInItsCoordinates)
{
    // What follows a left release that hits nothing: the idle click, then the drop of the held
    // item.
    const std::string dropped[] = {"FsmEvents::Callbacks::MouseIdleClick",
                                   "GameplayEvents::DropInventoryItem animated"};
    // The events below carry pointers to these two, so they are declared before the cases and live
    // until the run ends.
    bool accepted = false;
    std::optional<CrcString> cursor;
    // The well is an inset whose origin lies at 312,184 in the window: 400,300 arrives as 88,116,
    // and 100,50 as -212,-134. The yard is the main view and takes the coordinates unchanged. The
    // order counts too: a left release outside the inset reaches the section when no press came
    // before it, but the same release after a press outside closes the inset.
    const std::vector<Case> cases = {
        {"a left release outside the inset still reaches it, and a click on nothing drops the held item",
         inSection("well"),
         process(FsmEvents::MouseEvent(FsmEvents::MouseEvent::LeftRelease, 100, 50)),
         {"LocationEvents::MouseEvent 1 -212,-134", dropped[0], dropped[1]},
         nullptr},
        {"a right release outside too",
         inSection("well"),
         process(FsmEvents::MouseEvent(FsmEvents::MouseEvent::RightRelease, 800, 700)),
         {"LocationEvents::MouseEvent 3 488,516"},
         nullptr},
        {"a left press outside does not leave the inset: the frame waits for its release",
         inSection("well"),
         process(FsmEvents::MouseEvent(FsmEvents::MouseEvent::LeftPress, 100, 50)),
         {},
         nullptr},
        {"whose release outside the frame takes and closes the inset",
         inSection("well"),
         process(FsmEvents::MouseEvent(FsmEvents::MouseEvent::LeftRelease, 100, 50)),
         {"LocationEvents::ExitCurrentSection"},
         nullptr,
         true},
        {"a hover inside arrives as a move",
         inSection("well"),
         process(FsmEvents::MouseEvent(FsmEvents::MouseEvent::Hover, 400, 300)),
         {"LocationEvents::MouseEvent 6 88,116"},
         nullptr},
        {"the cursor inside is asked of the section",
         inSection("well"),
         process(FsmEvents::UpdateCursor(400, 300, &cursor)),
         {"LocationEvents::UpdateCursor 88,116"},
         nullptr},
        {"outside the frame answers it",
         inSection("well"),
         process(FsmEvents::UpdateCursor(100, 50, &cursor)),
         {},
         [&](LocationGame&) { EXPECT_EQ(cursor, std::optional<CrcString>(CrcString("idle"))); }},
        {"a drag inside is offered to the section",
         inSection("well"),
         process(FsmEvents::DragAndDrop(400, 300, &accepted)),
         {"LocationEvents::DragAndDrop 88,116"},
         nullptr},
        {"a drag outside is not", inSection("well"), process(FsmEvents::DragAndDrop(100, 50, &accepted)), {}, nullptr},
        {"with the input locked no mouse event reaches the sections and the cursor idles",
         [](LocationGame& game) { game.model().setInputLocked(true); },
         processing([&](LocationGame& game) {
             // An earlier case already left "idle" here, so it is emptied first; the value checked
             // afterwards can then only come from this request.
             cursor.reset();
             game.process(FsmEvents::MouseEvent(FsmEvents::MouseEvent::LeftRelease, 400, 300));
             game.process(FsmEvents::UpdateCursor(400, 300, &cursor));
         }),
         {},
         [&](LocationGame&) { EXPECT_EQ(cursor, std::optional<CrcString>(CrcString("idle"))); }},
        {"in the main view every point is inside",
         inSection("yard"),
         process(FsmEvents::MouseEvent(FsmEvents::MouseEvent::LeftPress, 100, 50)),
         {"LocationEvents::MouseEvent 0 100,50"},
         nullptr},
    };
    LocationGame game;
    ASSERT_TRUE(game.settleIn("yard"));
    runCases(game, cases);
}

// Sends the same keys to a game with the development option and to one without. The first must
// show each key's effect, the second must record no event and keep its state.
TEST(LocationStateReactions, DevelopmentKeysWorkOnlyInDevelopmentMode)
{
    // Makes a check that a saved game exists or does not.
    const auto saved = [](bool expected) {
        return [expected](LocationGame& game) { EXPECT_EQ(game.game().isLoadGamePossible(), expected); };
    };
    // Removes the save beforehand, so one found afterwards was written by the key under test.
    const auto unsaved = [](LocationGame& game) { game.game().deleteSavedGame(); };
    // A key's case in development mode, with the check that replaces its own when the mode is off.
    struct KeyCase
    {
        Case dev;
        // Null where the absence of events already says enough.
        std::function<void(LocationGame&)> checkWithoutDev;
    };
    // The inventory case adds a hook first, so 0 slots remain when the key works and 1 when it is
    // ignored. The reload of the location stands last, so no other case has to run while it is
    // under way.
    const std::vector<KeyCase> cases = {
        {{"F3 saves the game", unsaved, key(114), {}, saved(true)}, saved(false)},
        {{"a key release does nothing", unsaved, key(114, FsmEvents::KeyboardEvent::KeyUp), {}, saved(false)},
         saved(false)},
        {{"F6 empties the inventory",
          [](LocationGame& game) { game.model().getInventory().addItem("hook"); },
          key(117),
          {"HudEvents::RefreshInventory resetScroll"},
          [](LocationGame& game) { EXPECT_EQ(game.model().getInventory().getSlotCount(), 0u); }},
         [](LocationGame& game) { EXPECT_EQ(game.model().getInventory().getSlotCount(), 1u); }},
        {{"numpad plus refills a hint bottle that is not full",
          [](LocationGame& game) {
              // The flag is cleared first, so finding it set can only be due to the key. At 0.5
              // the bottle has room and the refill is forced.
              game.model().setForcedHintRefill(false);
              game.model().setHintProgress(0.5f);
          },
          key(107),
          {},
          [](LocationGame& game) { EXPECT_TRUE(game.model().isForcedHintRefill()); }},
         [](LocationGame& game) { EXPECT_FALSE(game.model().isForcedHintRefill()); }},
        {{"numpad plus leaves a full bottle alone",
          [](LocationGame& game) {
              // The same start but with the progress at 1.0, where the key must leave the flag
              // unset.
              game.model().setForcedHintRefill(false);
              game.model().setHintProgress(1.0f);
          },
          key(107),
          {},
          [](LocationGame& game) { EXPECT_FALSE(game.model().isForcedHintRefill()); }},
         nullptr},
        {{"numpad minus fills the skip progress", nullptr, key(109), {"GameEvents::FillSkipProgress"}, nullptr},
         nullptr},
        {{"F9 sets a puzzle up again", nullptr, key(120), {"GameEvents::ReinitMinigame"}, nullptr}, nullptr},
        {{"F10 skips the puzzle, which a section without one logs",
          nullptr,
          key(121),
          {"GameEvents::SkipMinigame"},
          [](LocationGame& game) { EXPECT_TRUE(game.harness().log().hasNoEntry()); }},
         nullptr},
        {{"F8 reloads the location", nullptr, key(119), {"FsmStates::LocationBase::EventReset"}, nullptr, true},
         nullptr},
    };
    // Each mode gets a game of its own, because the option is passed in when the game is built.
    for (const bool dev : {true, false})
    {
        SCOPED_TRACE(dev ? "/dev" : "without /dev");
        LocationGame::Options options;
        options.dev = dev;
        LocationGame game(options);
        ASSERT_TRUE(game.settleIn("yard"));
        std::vector<Case> run;
        for (const KeyCase& c : cases)
        {
            // Keeps the name, setUp and act but expects no events. The chain flag falls back to
            // false, so even the reload key is compared in full and a single recorded event fails
            // it.
            Case withoutDev{c.dev.name, c.dev.setUp, c.dev.act, {}, c.checkWithoutDev};
            run.push_back(dev ? c.dev : withoutDev);
        }
        runCases(game, run);
    }
}

// Covers events that come to the location state itself. Several cases form sequences: lock, lock
// again and unlock; then pause, unpause and forget the sound effects. Each relies on the state its
// predecessor leaves, so they must stay together and in order.
TEST(LocationStateReactions, TheLocationAnswersWhatNoRegionHandled)
{
    // The panels in the order in which the location hides them.
    const std::string hideAll[] = {"HudEvents::HideInventory animated", "HudEvents::HideHob animated",
                                   "HudEvents::HidePuzzle animated"};
    // Handles of the two sound effects, started in the pausing case and used again in the
    // unpausing one.
    int unnamed = 0;
    int named = 0;
    const std::vector<Case> cases = {
        {"a section name the location lacks is logged twice",
         inSection("yard"),
         post(LocationEvents::GotoSection("cellar", false, true)),
         {"LocationEvents::GotoSection cellar scripts immediate"},
         [](LocationGame& game) {
             // Two entries are wanted: one from the search for the section, one for the event that
             // nobody handled in the end.
             EXPECT_TRUE(game.harness().log().contains("LocationBase::gotoSection: Can't find section 'cellar'"));
             EXPECT_TRUE(
                 game.harness().log().contains("LocationEvents::GotoSection was not handled by any child state!"));
         }},
        {"a transit to apply that no state asked for is logged",
         nullptr,
         post(LocationEvents::ApplyTransit(nullptr, nullptr)),
         {"LocationEvents::ApplyTransit"},
         logs("LocationEvents::ApplyTransit was not handled by any child state!")},
        {"leaving the section goes to the main section",
         inSection("well"),
         post(LocationEvents::ExitCurrentSection()),
         {"LocationEvents::ExitCurrentSection", "LocationEvents::NotifyBeforeGotoSection",
          "LocationEvents::BeforeExitSection", "LocationEvents::GotoSection yard scripts transit"},
         nullptr,
         true},
        {"locking the controls locks the HUD once",
         inSection("yard"),
         post(LocationEvents::LockControls(true)),
         {"HudEvents::LockInput 0"},
         [](LocationGame& game) { EXPECT_TRUE(game.model().isInputLocked()); }},
        {"a second lock changes nothing", nullptr, post(LocationEvents::LockControls(true)), {}, nullptr},
        {"unlocking unlocks it",
         nullptr,
         post(LocationEvents::LockControls(false)),
         {"HudEvents::LockInput -"},
         [](LocationGame& game) { EXPECT_FALSE(game.model().isInputLocked()); }},
        {"the earliest of several HUD refreshes wins, once",
         [](LocationGame& game) {
             // With the inventory enabled, the refresh has a panel to show; the case after this
             // one disables it to get the opposite.
             game.model().getInventory().setEnabled(true);
             // Velto's face, closed as the section started, asked for one of its own.
             game.step(6);
         },
         processing([](LocationGame& game) {
             // The shortest delay is posted in the middle, so neither the first nor the last
             // request wins merely by its position.
             game.post(LocationEvents::RefreshHudExclusiveSection(0.5f));
             game.post(LocationEvents::RefreshHudExclusiveSection(0.2f));
             game.post(LocationEvents::RefreshHudExclusiveSection(0.8f));
             // Handles the three requests before time moves, so all the delays are running when
             // the first step is made.
             game.process(FsmStates::RootBase::EventDummy());
             game.step();
             // Nothing may show before the shortest delay of 0.2 s is over. The three steps that
             // follow bring the time to about 0.4 s, past 0.2 but short of 0.5 and 0.8, so the one
             // event recorded belongs to the earliest request.
             EXPECT_EQ(countRecorded("HudEvents::ShowInventory"), 0u) << "not after 0.1 s";
             game.step(3);
         }),
         {"HudEvents::ShowInventory animated"},
         nullptr},
        {"a refresh without delay runs at once; without an inventory all three panels hide",
         [](LocationGame& game) { game.model().getInventory().setEnabled(false); },
         process(LocationEvents::RefreshHudExclusiveSection(0.0f)),
         {hideAll[0], hideAll[1], hideAll[2]},
         nullptr,
         // The closing bar refreshes itself and drops what the player holds.
         true},
        {"a hidden-object round in a section the location lacks",
         nullptr,
         post(LocationEvents::StartHobRound("desk", "desk", 0, std::nullopt)),
         {},
         logs("Can't find section 'desk'")},
        {"a hidden-object round in a section without one",
         nullptr,
         post(LocationEvents::StartHobRound("yard", "desk", 0, std::nullopt)),
         {},
         logs("Can't find hob linkage")},
        {"a round started through an object of another location starts there, without a reset here",
         nullptr,
         processing([](LocationGame& game) {
             // The workshop is not the location being shown; it is taken from the model, which
             // knows it all the same.
             Gamecore::LocationBase* workshop = game.model().getLocation("workshop");
             ASSERT_NE(workshop, nullptr);
             Gamecore::Sections::Explore* main = workshop->getMainSection()->getExplore();
             Gamecore::Sections::ExploreObject* caller = nullptr;
             // Keeps the first object visited and passes over the rest, as any object of the
             // workshop will do for the caller.
             main->forEachObject([&](Gamecore::Sections::ExploreObject& o) { caller = caller ? caller : &o; });
             ASSERT_NE(caller, nullptr);
             // Both locations are told apart by the handle alone: the event names only the section
             // "desk", which the shown location lacks, as an earlier case relies on.
             game.post(
                 LocationEvents::StartHobRound("desk", "desk", 0, Gamecore::Sections::ExploreObjectHandle(*caller)));
         }),
         {},
         [](LocationGame& game) {
             // Looks into the workshop's own section: a current stage there shows that the round
             // began, while the empty event list shows that nothing was reset here.
             const Gamecore::Sections::ExploreHobLink* link =
                 game.model().getLocation("workshop")->getSection("desk")->getExplore()->getHobLink();
             ASSERT_NE(link, nullptr);
             EXPECT_TRUE(link->getCurrentStage().has_value());
         }},
        {"a clicked hidden object updates the list",
         nullptr,
         post(LocationEvents::NotifyHobObjectClicked()),
         {"HudEvents::UpdateHob"},
         nullptr},
        {"a found object of a section without a round is only logged",
         inSection("well"),
         processing([](LocationGame& game) {
             // The well has no hidden-object linkage, so the notice ends in a failed check in the
             // log and no event follows.
             game.post(LocationEvents::NotifyHobObjectFound(
                 Gamecore::Sections::ExploreObjectHandle(object(game, "well", "hook"))));
         }),
         {},
         [](LocationGame& game) { EXPECT_TRUE(game.harness().log().hasFailedCheck("hobLink")); }},
        {"pausing pauses the scripts' effects",
         [&](LocationGame& game) {
             // Two effects, one handed to the location without a name and one as "dark", since
             // pausing has to reach both kinds.
             unnamed = game.harness().root().playSfx("sound/music/calm.ogg", false, true);
             named = game.harness().root().playSfx("sound/music/dark.ogg", false, true);
             game.location()->onPlayUnnamedSfx(unnamed);
             game.location()->onPlayNamedSfx("dark", named);
         },
         process(GameEvents::Pause()),
         {},
         [&](LocationGame& game) {
             // Resuming answers true only for a paused effect.
             EXPECT_TRUE(game.harness().root().resumeSfx(unnamed));
             EXPECT_TRUE(game.harness().root().resumeSfx(named));
             // The resumes above were only a probe and set the effects playing, so they are paused
             // again for the unpausing case that comes next.
             game.harness().root().pauseSfx(unnamed);
             game.harness().root().pauseSfx(named);
             // A paused effect is still known by its name; only a finished one is forgotten.
             EXPECT_EQ(game.location()->findNamedSfx("dark"), std::optional<int>(named));
         }},
        {"unpausing resumes them",
         nullptr,
         process(GameEvents::Unpause()),
         {},
         [&](LocationGame& game) {
             // The mirror of the probe before: pausing answers true here because the effects are
             // playing again.
             EXPECT_TRUE(game.harness().root().pauseSfx(unnamed));
             EXPECT_TRUE(game.harness().root().pauseSfx(named));
             // Stopped on purpose, so that the next case's single frame finds them finished and
             // drops the name.
             game.harness().root().stopSfx(unnamed);
             game.harness().root().stopSfx(named);
         }},
        {"finished effects are forgotten on the next frame",
         nullptr,
         [](LocationGame& game) { game.step(); },
         {},
         [](LocationGame& game) { EXPECT_EQ(game.location()->findNamedSfx("dark"), std::nullopt); }},
    };
    LocationGame game;
    ASSERT_TRUE(game.settleIn("yard"));
    runCases(game, cases);
}

// Starts a puzzle on the hook, with handlers in Lua, and follows its requests. The skip and help
// requests must bring the handlers the section path and the variable's name; the progress must be
// stored in that variable.
TEST(LocationStateReactions, AScriptedPuzzleHearsItsRequestsWithItsValues)
{
    LocationGame game;
    ASSERT_TRUE(game.settleIn("yard"));
    // The helper returns a function, which is called here directly instead of through a case.
    inSection("well")(game);
    Gamecore::Sections::ExploreObject& hook = object(game, "well", "hook");
    installPuzzleHandlers(hook);
    // Quotes in a value reach the handler as they are.
    const std::string variable = "hook's \"skip\"";
    // The puzzle is bound to the hook by its full path, while the handlers are expected to receive
    // the section path. The last value is the fill speed per second.
    game.model().startScriptedPuzzle(hook.getFullPath(), variable, 0.5f);

    game.post(GameEvents::SkipMinigame());
    game.step();
    // With the variable above, the text ends in: | hook's "skip". A quote lost or escaped on the
    // way would show here.
    EXPECT_EQ(seenByPuzzleHandlers(hook), "skip " + hook.getSectionPath() + " | " + variable);
    game.post(GameEvents::HelpMinigame());
    game.step();
    // Both handlers write the same global, so the word "help" proves that the second one ran and
    // replaced the first one's text.
    EXPECT_EQ(seenByPuzzleHandlers(hook), "help " + hook.getSectionPath() + " | " + variable);

    game.post(GameEvents::FillSkipProgress());
    game.process(FsmStates::RootBase::EventDummy());
    // Filling goes straight to 1, and the value must be stored as a number, since numberVariable
    // refuses text.
    EXPECT_EQ(numberVariable(game.model(), variable), std::optional<float>(1.0f));

    // A row gives the value stored before one update and the value expected after it, which is the
    // stored value plus fill speed times 0.1 s, kept within 0 and 1.
    struct Progress
    {
        const char* name;
        std::optional<Gamecore::VariableVal> stored;
        float fillSpeed;
        float expected;
    };
    // Traced for the rows: 0 + 0.5 * 0.1 = 0.05; 0.25 + 0.05 = 0.3, from text and from a number
    // alike; 1.5 + 0.05 is cut to 1; 0.01 - 0.05 = -0.04 is raised to 0.
    const Progress progress[] = {
        {"a missing variable counts as 0", std::nullopt, 0.5f, 0.05f},
        {"text holding a number, as scripts store it, counts as that number", Gamecore::VariableVal("0.25"), 0.5f,
         0.3f},
        {"a number", Gamecore::VariableVal(0.25f), 0.5f, 0.3f},
        {"never above 1", Gamecore::VariableVal("1.5"), 0.5f, 1.0f},
        {"never below 0", Gamecore::VariableVal(0.01f), -0.5f, 0.0f},
    };
    for (const Progress& p : progress)
    {
        SCOPED_TRACE(p.name);
        // Ends the puzzle still running from the row before, or from the requests above, so that
        // the new fill speed is the one in use.
        game.model().endScriptedPuzzle();
        game.model().startScriptedPuzzle(hook.getFullPath(), variable, p.fillSpeed);
        // Every row sets or removes the variable after the start, so neither the start nor the row
        // before decides the value the update begins with.
        if (p.stored)
            game.model().setVariable(variable, *p.stored);
        else
            game.model().removeVariable(variable);
        // Cleared for each row, so the count below covers this one update.
        recorded().clear();
        // Called directly with 0.1 s instead of stepping the game, which makes the elapsed time
        // exact. The event it posts is handled by the next line.
        game.location()->updateScriptedMinigames(0.1f);
        game.process(FsmStates::RootBase::EventDummy());
        // An ASSERT, because the next line dereferences the value.
        ASSERT_TRUE(numberVariable(game.model(), variable).has_value());
        EXPECT_FLOAT_EQ(*numberVariable(game.model(), variable), p.expected);
        // One progress event is wanted per update, also in the rows that end at a limit.
        EXPECT_EQ(recordedOf({"HudEvents::UpdateSkipPuzzleProgress"}).size(), 1u);
    }
    game.model().endScriptedPuzzle();
}
