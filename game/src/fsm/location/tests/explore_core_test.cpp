// The explore core in the running game over the yard's objects, whose mouse
// and item handlers are swapped for recorders: which handlers run for which
// mouse sequences, owed leaves, the cursor and tooltip answers, glint turns,
// the idle script and the developer overlays.
#include "game/src/fsm/fsm_events.h"
#include "game/src/fsm/fsm_location_explore_core.h"
#include "game/src/fsm/fsm_picked_inventory_items.h"
#include "game/src/fsm/gameplay.h"
#include "game/src/fsm/location/explore.h"
#include "game/src/fsm/location/main_explore.h"
#include "game/src/fsm/location/tests/location_play.h"
#include "game/src/spec/location_bubbles/free_reactive.h"
#include "game/testing/colour_near.h"

#include "engine/internals/engine/scene_node.h"
#include "game/src/gamecore/explore.h"
#include "game/src/gamecore/explore_object.h"
#include "game/src/gamecore/explore_object_state.h"
#include "game/src/gamecore/location_base.h"
#include "game/src/gamecore/model.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <cstdlib>
#include <map>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace
{
using FsmStates::LocationStates::ExploreCore;
using FsmStates::LocationStates::MainExplore;
using Gamecore::Sections::ExploreObject;
using Gamecore::Sections::ExploreObjectState;
using LocationPlay::active;

// Each name is both the handler the core looks for and the Lua global that a recorder takes the
// place of.
constexpr const char* allHandlers[] = {
    ExploreCore::onMouseMove, ExploreCore::onLMouseDown, ExploreCore::onLMouseUp,   ExploreCore::onRMouseDown,
    ExploreCore::onRMouseUp,  ExploreCore::onMouseEnter, ExploreCore::onMouseLeave, ExploreCore::onInventoryItemApplied,
};

// What the recorders saw, in order, over every object: the handler and its arguments.
std::vector<std::string>& ran()
{
    // One list for the whole process, which outlives a single test. SetUp and restart empty it.
    static std::vector<std::string> lines;
    return lines;
}

// Builds one line from the handler's name, kept as the closure's first upvalue, and the arguments
// of the call, such as "onLMouseDown yard.gate". An argument that is neither string nor number
// shows as "?". Returning 0 tells Lua that there are no results.
int record(lua_State* lua)
{
    std::string line = lua_tostring(lua, lua_upvalueindex(1));
    for (int i = 1; i <= lua_gettop(lua); ++i)
    {
        const char* argument = lua_tostring(lua, i);
        line += std::string(" ") + (argument ? argument : "?");
    }
    ran().push_back(line);
    return 0;
}

void setRecorder(ExploreObjectState& state, const char* handler, bool present)
{
    // States their script does not describe have no Lua state of their own.
    if (!state.getLuaState())
        state.setLuaState(luaL_newstate());
    lua_State* lua = state.getLuaState();
    if (present)
    {
        // The closure takes the name off the stack as its upvalue, and lua_setglobal below takes
        // off the closure, so the stack ends as it began.
        lua_pushstring(lua, handler);
        lua_pushcclosure(lua, record, 1);
    }
    else
        lua_pushnil(lua);
    // Replaces a function of that name from the object's script. Setting nil removes the global,
    // so the state then counts as having no such handler.
    lua_setglobal(lua, handler);
}

constexpr int Move = FsmEvents::MouseEvent::Move;
constexpr int LeftPress = FsmEvents::MouseEvent::LeftPress;
constexpr int LeftRelease = FsmEvents::MouseEvent::LeftRelease;
constexpr int RightPress = FsmEvents::MouseEvent::RightPress;
constexpr int RightRelease = FsmEvents::MouseEvent::RightRelease;
constexpr int MiddlePress = FsmEvents::MouseEvent::MiddlePress;

// The yard of a new game, started with "/dev" or without.
template <bool Developer>
class ExploreFixture : public ::testing::Test
{
protected:
    // Used to build game_, ahead of SetUp, so each test starts a game of its own with these words.
    static GameHarness::Options options()
    {
        GameHarness::Options options;
        if (Developer)
            options.words = {"/dev"};
        return options;
    }

    void SetUp() override
    {
        LocationPlay::enterNewGame(game_);
        // Points into the running state machine. A test that has the explore state rebuilt must
        // fetch it again.
        main_ = active<MainExplore>(game_);
        ASSERT_NE(main_, nullptr);
        ASSERT_NE(main_->getCore(), nullptr);
        // SetUp runs after construction, so the override in a derived fixture is the one that
        // answers here.
        if (withRecorders())
            installRecorders();
        ran().clear();
        game_.log().clear();
    }

    virtual bool withRecorders() const { return true; }

    void installRecorders()
    {
        for (const char* name : {"gate", "rope", "to_workshop"})
        {
            ExploreObject* object = section().getObject(name);
            ASSERT_NE(object, nullptr) << name;
            // Recorders go on each state and not just the current one, since the gate changes
            // state during tests and must still be recorded in the new one.
            object->forEachState([](ExploreObjectState& state) {
                for (const char* handler : allHandlers)
                    setRecorder(state, handler, true);
            });
        }
    }

    // Back to the yard as it was entered: the gate closed and still, nothing
    // held, hovered or pressed, no tutorial.
    void restart()
    {
        // The gate is waited for first, because it may still be on its way from the last case and
        // has to be still before it is sent back.
        ASSERT_TRUE(LocationPlay::stepUntil(game_, [&] { return !object("gate").isChangingState(); }));
        if (object("gate").getCurrentState()->getName() != "closed")
        {
            ASSERT_TRUE(object("gate").gotoState("closed"));
        }
        // The hand is emptied before the release below, which would otherwise count as applying
        // the held item.
        picked().dropItems(true);
        model().setTutorialObject(nullptr);
        // Puts back the recorders that the last case took off.
        installRecorders();
        // A release over no object forgets a pressed one without running its onLMouseUp.
        mouse(LeftRelease, "");
        // A section change also takes back a drop left pending by a failed item use, which the
        // next case would otherwise start with.
        main_->dispatch(LocationEvents::GotoSection("yard", false, false));
        // Emptied after the events above, since they can make handlers run themselves, such as the
        // leave of a hovered object.
        ran().clear();
        ASSERT_EQ(core().getHoveredObject(), nullptr);
    }

    ExploreCore& core() const { return *main_->getCore(); }
    Gamecore::Sections::Explore& section() const { return core().getSection(); }
    ExploreObject& object(const std::string& name) const { return *section().getObject(name); }
    Gamecore::Model& model() const { return LocationPlay::location(game_).getModel(); }
    FsmStates::PickedInventoryItems& picked() const { return active<FsmStates::Gameplay>(game_)->getPickedItems(); }

    // A point over the object (nothing: a point over no object), found once
    // per name unless asked afresh after the object changed its shape.
    std::pair<int, int> pointOver(const std::string& name, bool afresh = false) const
    {
        // Remembered across the tests that share this instance of the template. A remembered point
        // can also be used while its object is busy, when a new search may not find it.
        static std::map<std::string, std::pair<int, int>> points;
        if (const auto found = points.find(name); found != points.end() && !afresh)
            return found->second;
        // Tries 4, 12, 20 and so on, 128 points across and 96 down, row by row. The result is
        // therefore the topmost hit, and the leftmost in its row.
        for (int y = 4; y < 768; y += 8)
            for (int x = 4; x < 1024; x += 8)
            {
                // Taken anew for each point, so the view is free between two picks.
                const std::lock_guard lock(section().getViewLock());
                const ExploreObject* picked = section().pickObject(x, y);
                // With an empty name only a pick of nothing fits; otherwise something must be
                // picked and its name must match.
                if (name.empty() ? picked == nullptr : picked && picked->getName() == name)
                    return points[name] = {x, y};
            }
        // Marks the test as failed but does not stop it, so a point still has to be returned.
        ADD_FAILURE() << "nothing shows " << name;
        return {0, 0};
    }

    // True when the event was left for others.
    bool mouse(int kind, const std::string& over)
    {
        const auto [x, y] = pointOver(over);
        // The event enters at the explore state and not at the core, so the result covers whatever
        // that state does with it as well.
        return main_->dispatch(LocationEvents::MouseEvent(kind, x, y, 0)).kind == Fini::Result::Kind::Unhandled;
    }

    void makeBusy(const std::string& name)
    {
        // Relies on the move to "open" taking time. No frame runs here, so the object is still on
        // its way when the function returns.
        ASSERT_TRUE(object(name).gotoState("open"));
        ASSERT_TRUE(object(name).isChangingState());
    }

    std::string cursorOver(const std::string& over)
    {
        // The point comes first: a search made for the first time needs the object still and in
        // its usual place.
        const auto [x, y] = pointOver(over);
        std::optional<CrcString> cursor;
        main_->dispatch(LocationEvents::UpdateCursor(x, y, &cursor));
        return cursor ? cursor->text : "(none)";
    }

    GameHarness game_{options()};
    MainExplore* main_ = nullptr;
};

class ExploreCoreTest : public ExploreFixture<false>
{
};

class DeveloperExploreTest : public ExploreFixture<true>
{
};

// The yard's own scripts, reached by the player's mouse.
class YardPlayTest : public ExploreFixture<false>
{
protected:
    bool withRecorders() const override { return false; }
};

// One mouse event of a sequence, with the object whose remembered point it uses.
struct Step
{
    int kind;
    const char* over; // "" is no object
};

// A sequence of events with what it must leave behind. The fields after lastLeftForOthers have
// defaults, so a plain case can stop there.
struct MouseCase
{
    const char* name;
    std::vector<Step> steps;
    std::vector<std::string> expected;
    // Speaks of the last step only; the answers to the earlier ones are not checked.
    bool lastLeftForOthers;
    const char* heldItem = nullptr;
    // The object is set moving before the first step, and no frame runs until the last, so it is
    // busy for the whole sequence.
    const char* busy = nullptr;
    const char* tutorialObject = nullptr;
    // "object handler": recorders taken off the object's current state.
    std::vector<std::pair<const char*, const char*>> missing{};
    // Whether a failed item use must have asked for the item to be dropped.
    bool dropPending = false;
};

TEST_F(ExploreCoreTest, MouseSequencesRunTheHandlersOfTheObjectsUnderTheCursor)
{
    // A name from data or a save arrives as it is, quotes and brackets too.
    const char* oddItem = "it's \"odd\") os.exit(";
    // The lists hold the order as well as the calls. The handler of the event itself runs before
    // the hover is brought up to date: a press on the gate gives onLMouseDown and then
    // onMouseEnter. A release on the rope after a press on the gate gives the gate's leave and the
    // rope's enter, but no up for either.
    const std::vector<MouseCase> cases{
        {"a click runs down and up on the object",
         {{LeftPress, "gate"}, {LeftRelease, "gate"}},
         {"onLMouseDown yard.gate", "onMouseEnter yard.gate", "onLMouseUp yard.gate"},
         false},
        {"press and release on different objects run no up",
         {{LeftPress, "gate"}, {LeftRelease, "rope"}},
         {"onLMouseDown yard.gate", "onMouseEnter yard.gate", "onMouseLeave yard.gate", "onMouseEnter yard.rope"},
         true},
        {"a move over an object enters once and moves every time",
         {{Move, "gate"}, {Move, "gate"}, {Move, ""}},
         {"onMouseMove yard.gate", "onMouseEnter yard.gate", "onMouseMove yard.gate", "onMouseLeave yard.gate"},
         true},
        {"right button",
         {{RightPress, "rope"}, {RightRelease, "rope"}},
         {"onRMouseDown yard.rope", "onMouseEnter yard.rope", "onRMouseUp yard.rope"},
         false},
        {"an undefined handler leaves the event to others",
         {{LeftPress, "gate"}, {LeftRelease, "gate"}},
         {"onLMouseDown yard.gate", "onMouseEnter yard.gate"},
         true,
         nullptr,
         nullptr,
         nullptr,
         {{"gate", ExploreCore::onLMouseUp}}},
        {"other kinds change nothing", {{MiddlePress, "gate"}}, {}, true},
        {"a busy object gets nothing",
         {{Move, "gate"}, {LeftPress, "gate"}, {LeftRelease, "gate"}},
         {},
         true,
         nullptr,
         "gate"},
        {"an item applied to an object with its handler",
         {{LeftRelease, "gate"}},
         {std::string("onInventoryItemApplied yard.gate ") + oddItem},
         false,
         oddItem},
        {"an item the object has no handler for fails where it takes clicks",
         {{LeftRelease, "gate"}},
         {},
         true,
         "key",
         nullptr,
         nullptr,
         {{"gate", ExploreCore::onInventoryItemApplied}},
         true},
        {"an item over an object that takes neither is not a failed use",
         {{LeftRelease, "gate"}},
         {},
         true,
         "key",
         nullptr,
         nullptr,
         {{"gate", ExploreCore::onInventoryItemApplied}, {"gate", ExploreCore::onLMouseUp}}},
        {"an item released over nothing is left to the picked items", {{LeftRelease, ""}}, {}, true, "key"},
        {"an item applied to a busy object", {{LeftRelease, "gate"}}, {}, true, "key", "gate"},
        {"moves with an item held run as ever",
         {{Move, "gate"}},
         {"onMouseMove yard.gate", "onMouseEnter yard.gate"},
         false,
         "key"},
        {"an object tutorial makes other objects empty space",
         {{LeftPress, "gate"}, {LeftRelease, "gate"}, {LeftPress, "rope"}, {LeftRelease, "rope"}},
         {"onLMouseDown yard.rope", "onMouseEnter yard.rope", "onLMouseUp yard.rope"},
         false,
         nullptr,
         nullptr,
         "rope"},
    };
    for (const MouseCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        restart();
        // Only the current state loses its recorder, and only after restart, which would have put
        // it back.
        for (const auto& [name, handler] : c.missing)
            setRecorder(*object(name).getCurrentState(), handler, false);
        // Must follow restart, which empties the hand.
        if (c.heldItem)
            picked().onPickItem(GameplayEvents::PickInventoryItem(c.heldItem));
        // An item outside the catalogue is carried as the default picture, which is logged.
        if (c.heldItem == oddItem)
            game_.log().clear();
        // Drops the lines about the default picture and keeps the rest, so an error from a handler
        // still fails the case.
        const auto errorsBesidesTheDefaultPicture = [&] {
            std::string kept;
            std::istringstream lines(LocationPlay::errors(game_));
            for (std::string line; std::getline(lines, line);)
                if (line.find("'/not_found_item!!!'") == std::string::npos)
                    kept += line + "\n";
            return kept;
        };
        if (c.tutorialObject)
            model().setTutorialObject(&object(c.tutorialObject));
        // Comes last, right before the steps, so that nothing can bring the object to rest in
        // between.
        if (c.busy)
            makeBusy(c.busy);
        bool leftForOthers = true;
        // Overwritten at each step, so what remains is the answer to the last one.
        for (const Step& step : c.steps)
            leftForOthers = mouse(step.kind, step.over);
        EXPECT_EQ(ran(), c.expected);
        EXPECT_EQ(leftForOthers, c.lastLeftForOthers);
        EXPECT_EQ(core().isDropItemPending(), c.dropPending);
        // Holds for each case, also where the release was on another object or the pressed one was
        // busy.
        EXPECT_EQ(core().getPressedObject(), nullptr);
        EXPECT_EQ(errorsBesidesTheDefaultPicture(), "");
    }
}
}

namespace
{
// A busy object gets no handler calls, so its leave is kept back in a list. The enter before it
// was delivered, and without the leave the object's script would go on taking itself for hovered.
TEST_F(ExploreCoreTest, ABusyObjectLeftOwesItsLeaveUntilItIsStill)
{
    mouse(Move, "gate");
    makeBusy("gate");
    // The cursor leaves while the gate is moving: nothing is recorded, and the gate goes into the
    // pending list instead.
    mouse(Move, "");
    EXPECT_EQ(ran(), (std::vector<std::string>{"onMouseMove yard.gate", "onMouseEnter yard.gate"}));
    EXPECT_EQ(core().getPendingMouseLeaves(), std::vector<ExploreObject*>{&object("gate")});

    ASSERT_TRUE(LocationPlay::stepUntil(game_, [&] { return core().getPendingMouseLeaves().empty(); }));
    EXPECT_FALSE(object("gate").isChangingState()) << "delivered only once the transfer ended";
    EXPECT_EQ(ran().back(), "onMouseLeave yard.gate");
    // The last line alone would not show a leave that was delivered twice.
    EXPECT_EQ(std::count(ran().begin(), ran().end(), "onMouseLeave yard.gate"), 1);
}

TEST_F(ExploreCoreTest, EnteringABusyObjectIsTriedAgainOnceItIsStill)
{
    pointOver("gate"); // over the closed gate
    makeBusy("gate");
    // The move lies on the remembered point of the closed gate but finds it busy, so there is
    // neither a move nor an enter to record.
    mouse(Move, "gate");
    EXPECT_EQ(core().getHoveredObject(), nullptr);
    ASSERT_TRUE(LocationPlay::stepUntil(game_, [&] { return !object("gate").isChangingState(); }));
    // The open gate stands elsewhere than the closed one.
    const auto [x, y] = pointOver("gate", true);
    // Only this second move is recorded: the refused one left no hover behind, so the gate is
    // entered as if for the first time.
    main_->dispatch(LocationEvents::MouseEvent(Move, x, y, 0));
    EXPECT_EQ(ran(), (std::vector<std::string>{"onMouseMove yard.gate", "onMouseEnter yard.gate"}));
    EXPECT_EQ(core().getHoveredObject(), &object("gate"));
}

TEST_F(ExploreCoreTest, TheCursorComesFromTheObjectThenItsStateThenTheHand)
{
    // One question to the core about the cursor, with the gate, the hand and the tutorial set up
    // beforehand.
    struct Case
    {
        const char* name;
        const char* over;
        const char* ownCursor;
        bool busy;
        bool held;
        const char* tutorialObject;
        const char* expected;
    };
    // The order of choice shows in the answers. An object under the cursor gives its own cursor,
    // or else its state's, even with an item held: the rope says "pickup" either way. Where no
    // object counts, because there is none, it is busy or the tutorial is about another, the hand
    // decides between "holding" and "idle".
    const Case cases[] = {
        {"the state's cursor", "gate", nullptr, false, false, nullptr, "active"},
        {"the object's own cursor first", "gate", "pointer", false, false, nullptr, "pointer"},
        {"a busy object is never under the cursor, own cursor or not", "gate", "pointer", true, false, nullptr, "idle"},
        {"a busy object with an item held", "gate", nullptr, true, true, nullptr, "holding"},
        {"an item held over an object", "rope", nullptr, false, true, nullptr, "pickup"},
        {"nothing under the cursor", "", nullptr, false, false, nullptr, "idle"},
        {"nothing under the cursor, an item held", "", nullptr, false, true, nullptr, "holding"},
        {"another object than the tutorial's", "gate", nullptr, false, false, "rope", "idle"},
        {"the tutorial's object", "rope", nullptr, false, false, "rope", "pickup"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        restart();
        // Set in each case, to nothing if need be, because restart does not take back the override
        // of the case before.
        object("gate").setCursorOverride(c.ownCursor ? std::optional<CrcString>(c.ownCursor) : std::nullopt);
        if (c.busy)
            makeBusy("gate");
        if (c.held)
            picked().onPickItem(GameplayEvents::PickInventoryItem("key"));
        if (c.tutorialObject)
            model().setTutorialObject(&object(c.tutorialObject));
        // The point of the gate is already known from the first case, so the busy cases need no
        // search.
        EXPECT_EQ(cursorOver(c.over), c.expected);
    }
}

TEST_F(ExploreCoreTest, TheTooltipNamesTheStillObjectUnderTheCursor)
{
    // Both answers are written through pointers, and the returned kind says whether others are
    // still asked.
    const auto ask = [&](const std::string& over, std::optional<CrcString>& tooltip, std::string& owner) {
        const auto [x, y] = pointOver(over);
        return main_->dispatch(LocationEvents::UpdateCursorTooltip(x, y, &tooltip, &owner)).kind;
    };
    std::optional<CrcString> tooltip;
    std::string owner;
    EXPECT_EQ(ask("gate", tooltip, owner), Fini::Result::Kind::Unhandled) << "others may still answer";
    EXPECT_EQ(owner, "yard.gate");
    ASSERT_TRUE(tooltip);
    EXPECT_EQ(tooltip->text, "tooltips/gate_closed");

    // Taken off the state itself. The core must then write an empty tooltip over the one the first
    // question left.
    object("gate").getCurrentState()->setTooltip(std::nullopt);
    EXPECT_EQ(ask("gate", tooltip, owner), Fini::Result::Kind::Unhandled);
    EXPECT_FALSE(tooltip) << "a state without a tooltip empties the answer";

    // Nothing comes before the busy gate, because the gate is not brought back to rest afterwards.
    for (const bool busy : {false, true})
    {
        SCOPED_TRACE(busy ? "busy gate" : "nothing");
        // Filled with a marker, so that an answer left alone can be told from one that was
        // emptied.
        tooltip = CrcString("before");
        owner = "before";
        if (busy)
            makeBusy("gate");
        // Handled here, where a still object gave unhandled: the question ends at the core
        // although it wrote nothing.
        EXPECT_EQ(ask(busy ? "gate" : "", tooltip, owner), Fini::Result::Kind::Handled);
        EXPECT_EQ(owner, "before") << "nothing is written";
        EXPECT_EQ(tooltip->text, "before");
    }
}

TEST_F(ExploreCoreTest, GlintsVisitTheGlintingObjectsInTurn)
{
    const float interval = LocationPlay::location(game_).getLocationsConfig().objectGlintsPlayerIdleTime;
    // The time goes to the core alone and no game frame runs, so objects do not move on between
    // two waits.
    const auto wait = [&](float seconds) { core().react(FsmEvents::Update(seconds)); };
    ASSERT_TRUE(object("gate").getCurrentState()->getHint()) << "the sample gate glints";
    // The rope borrows the gate's effect, which makes two glinting objects to take turns.
    object("rope").getCurrentState()->setHint(*object("gate").getCurrentState()->getHint());

    wait(interval * 0.5f);
    EXPECT_EQ(core().getGlintIndex(), 0u) << "not before the interval";
    const auto effectsOn = [&](const char* name) {
        // A glint adds a component to the locator of the object's state, so the number of
        // components shows where one was played.
        const std::lock_guard lock(section().getViewLock());
        return object(name).getCurrentState()->getLocator()->getComponents().size();
    };
    // Counted after half an interval, before the first glint, to have something to compare with.
    const std::size_t gateEffects = effectsOn("gate");
    const std::size_t ropeEffects = effectsOn("rope");
    // Two halves make exactly one interval, so reaching it is enough. The index goes to 1 and the
    // timer back to zero.
    wait(interval * 0.5f);
    EXPECT_EQ(core().getGlintIndex(), 1u);
    EXPECT_EQ(core().getGlintTimer(), 0.0f);
    EXPECT_GT(effectsOn("gate"), gateEffects) << "the first glint plays on the gate";
    EXPECT_EQ(effectsOn("rope"), ropeEffects);
    wait(interval);
    EXPECT_EQ(core().getGlintIndex(), 2u);
    EXPECT_GT(effectsOn("rope"), ropeEffects) << "then on the rope";
    EXPECT_EQ(LocationPlay::errors(game_), "");

    // The index stood at 2, past the end of a list that now holds the rope alone. It starts over
    // at 0, the rope glints, and it becomes 1.
    makeBusy("gate"); // one glinting object left: the turn starts over
    wait(interval);
    EXPECT_EQ(core().getGlintIndex(), 1u);

    // The list still has one entry, so the index wraps to 0 again and comes out as 1 although
    // nothing could be played.
    object("rope").getCurrentState()->setHint(std::string("/particles/glint/missing.pset"));
    wait(interval);
    EXPECT_EQ(core().getGlintIndex(), 1u) << "a set that does not load still takes its turn";
    EXPECT_NE(game_.log().count("missing.pset"), 0u);

    // The gate is still busy, as no frame has run since, so taking the rope's hint leaves nobody
    // to glint.
    object("rope").getCurrentState()->setHint(std::nullopt);
    wait(interval);
    EXPECT_EQ(core().getGlintIndex(), 1u) << "no glinting object: nothing turns";
    EXPECT_EQ(core().getGlintTimer(), 0.0f) << "but the timer starts again";
}

TEST_F(ExploreCoreTest, TheIdleScriptRunsAfterItsTimeWithoutClicks)
{
    const std::optional<Gamecore::Sections::Explore::IdleScript>& idle = section().getIdleScript();
    ASSERT_TRUE(idle) << "the yard has an idle script";
    // Goes to the core directly, so the script's long wait costs no frames.
    const auto wait = [&](float seconds) { core().react(FsmEvents::Update(seconds)); };

    // Two waits of three quarters would pass the limit together. With an idle time of 20 seconds
    // they make 15 and 15, so the click between them must set the timer back or the script would
    // run too early.
    wait(idle->time * 0.75f);
    mouse(LeftPress, "rope");
    mouse(LeftRelease, "rope");
    EXPECT_EQ(core().getIdleTimer(), 0.0f) << "a click on an object is not idling";
    mouse(Move, "gate");
    wait(idle->time * 0.75f);
    // The move before this wait neither set the timer back nor added to it.
    EXPECT_EQ(core().getIdleTimer(), idle->time * 0.75f) << "moves are idling";
    // The script floats a text up from the well.
    const auto floating = [&] {
        // Each question runs one frame, which gives a text the script asked for the chance to
        // appear.
        game_.step(Harness::frame);
        const auto* bubble = active<FsmStates::LocationStates::BubbleStates::FreeReactive>(game_);
        return bubble && !bubble->getTexts().empty();
    };
    EXPECT_FALSE(floating());
    // Brings the timer from three quarters to the full time: 15 and 5 make the 20 of the example.
    // It is zero afterwards because the script was due.
    wait(idle->time * 0.25f);
    EXPECT_EQ(core().getIdleTimer(), 0.0f);
    EXPECT_TRUE(floating()) << "the idle script ran";
}
}

namespace
{
// One key event and what must hold after it: whether it was used, and which of the two overlays is
// there.
struct KeyCase
{
    int kind;
    int key;
    bool used;
    bool maskOverlay;
    bool textOverlay;
};

constexpr int Tab = 9;
constexpr int F2 = 113;
constexpr int KeyDown = FsmEvents::KeyboardEvent::KeyDown;
constexpr int KeyUp = FsmEvents::KeyboardEvent::KeyUp;

// Each key in turn, with what the overlays are afterwards.
void pressKeys(MainExplore& main, const ExploreCore& core, const std::vector<KeyCase>& keys)
{
    // Each row starts from what the row before it left, so the order of a table matters.
    for (const KeyCase& k : keys)
    {
        SCOPED_TRACE(testing::Message() << "key " << k.key << " kind " << k.kind);
        // The key enters at the explore state, as the mouse events do, and has to reach the core
        // from there.
        const Fini::Result::Kind result = main.dispatch(FsmEvents::KeyboardEvent(k.kind, k.key)).kind;
        EXPECT_EQ(result == Fini::Result::Kind::Handled, k.used);
        EXPECT_EQ(core.getMaskOverlay() != nullptr, k.maskOverlay);
        EXPECT_EQ(core.hasDebugOverlay(), k.textOverlay);
    }
}

TEST_F(DeveloperExploreTest, TabShowsTheMasksWhileHeldAndF2TogglesTheTextOverlay)
{
    // The second Tab down is what a held key repeats, and it must not switch the masks off. F2
    // acts on the press alone: its release is left to others and changes nothing, and the next
    // press takes the text away.
    pressKeys(*main_, core(),
              {
                  {KeyDown, Tab, true, true, false},
                  {KeyDown, Tab, true, true, false},
                  {KeyUp, Tab, true, false, false},
                  {KeyDown, F2, true, false, true},
                  {KeyUp, F2, false, false, true},
                  {KeyDown, 'A', false, false, true},
                  {KeyDown, F2, true, false, false},
              });

    // The well's hotspot is only a mask: the overlay is what makes it seen.
    const auto [x, y] = pointOver("to_well");
    // Taken before the overlay is there, to compare the later frames with.
    const std::uint32_t plain = game_.captureFrame(1.0f / 60.0f).pixel(x, y);
    main_->dispatch(FsmEvents::KeyboardEvent(KeyDown, Tab));
    ASSERT_NE(core().getMaskOverlay(), nullptr);
    EXPECT_FALSE(core().getMaskOverlay()->getChildren().empty());
    // The masks' pictures may still wait for their upload behind the other
    // locations' background loading, which shares each frame's upload budget.
    int framesWaited = 0;
    // Ends at the first frame whose pixel differs. The bound of 300 frames is 5 seconds of game
    // time, after which the check below fails instead of waiting on.
    while (framesWaited < 300 && game_.captureFrame(1.0f / 60.0f).pixel(x, y) == plain)
        ++framesWaited;
    EXPECT_LT(framesWaited, 300) << "the mask shows over the well";
    main_->dispatch(FsmEvents::KeyboardEvent(KeyUp, Tab));
    EXPECT_EQ(game_.captureFrame(1.0f / 60.0f).pixel(x, y), plain) << "and goes with the key";
    EXPECT_EQ(LocationPlay::errors(game_), "");
}

TEST_F(DeveloperExploreTest, OverlaysOutliveARebuildOfTheSectionsView)
{
    // Both calls run under one hold of the lock, so whoever else takes it finds the old view or
    // the new one and not the gap between.
    const auto rebuildView = [&] {
        const std::lock_guard lock(section().getViewLock());
        section().deinitView();
        section().initView();
    };
    // Looked up before the rebuild, so that the move after it is the first thing to touch the new
    // view through the core.
    const auto [x, y] = pointOver("gate");
    main_->dispatch(FsmEvents::KeyboardEvent(KeyDown, Tab));
    main_->dispatch(FsmEvents::KeyboardEvent(KeyDown, F2));
    ASSERT_TRUE(core().hasDebugOverlay());
    rebuildView();
    // The old view's nodes are gone: nothing may reach them.
    main_->dispatch(LocationEvents::MouseEvent(Move, x, y, 0));
    // Tab up and F2 must still clear overlays whose view is gone. After that F2 and Tab build them
    // again, now over the new view.
    pressKeys(*main_, core(),
              {
                  {KeyUp, Tab, true, false, true},
                  {KeyDown, F2, true, false, false},
                  {KeyDown, F2, true, false, true},
                  {KeyDown, Tab, true, true, true},
              });
    EXPECT_FALSE(core().getMaskOverlay()->getChildren().empty()) << "the masks of the new view";
    // Done with both overlays on, so the core is destroyed while it holds overlays of a view that
    // no longer exists.
    rebuildView();
    // The old core goes with overlays of a view that is not theirs.
    LocationPlay::location(game_).postEvent(ExploreEvents::Reset());
    game_.step(1.0f / 60.0f);
    // The reset replaced the explore state, so the old pointer must not be used any more.
    main_ = active<MainExplore>(game_);
    ASSERT_NE(main_, nullptr);
    EXPECT_FALSE(core().hasDebugOverlay());
    // One more frame, so that an error that comes only when the new state runs is seen by the
    // check below.
    game_.step(1.0f / 60.0f);
    EXPECT_EQ(LocationPlay::errors(game_), "");
}

TEST_F(ExploreCoreTest, WithoutTheDeveloperSwitchTheOverlayKeysAreLeftAlone)
{
    // The same keys as in the developer test: each is left to others, and neither overlay appears.
    pressKeys(*main_, core(),
              {
                  {KeyDown, Tab, false, false, false},
                  {KeyUp, Tab, false, false, false},
                  {KeyDown, F2, false, false, false},
              });
}
}

namespace
{
using Harness::colourNear;

TEST_F(YardPlayTest, ThePlayersMouseReachesTheYardsObjects)
{
    constexpr float frame = 1.0f / 60.0f;
    constexpr std::uint32_t GateWood = 0x7a5230; // tools/make-scene-pictures
    const auto [edgeX, edgeY] = pointOver("gate");
    // pointOver gives the topmost point it finds, which lies at the gate's edge. The shift leads
    // inside, where the pixel read later is the gate's own colour.
    const int gateX = edgeX + 40; // inside the closed gate's boards
    const int gateY = edgeY + 40;
    const auto [emptyX, emptyY] = pointOver("");
    const auto moveTo = [&](int x, int y) {
        game_.pushMouseMove(x, y);
        // With a single frame the answer would still belong to the place where the mouse was
        // before.
        game_.step(frame, 2); // the cursor is asked before the frame's input
        const std::optional<CrcString>& cursor = game_.root().getCurrentCursor();
        return cursor ? cursor->text : std::string("(none)");
    };
    const auto tooltipAt = [&](int x, int y) {
        std::optional<CrcString> tooltip;
        std::string owner;
        // Asks the whole state machine instead of the explore state, so the question takes the way
        // it has in the game.
        game_.root().getFsm().processEvent(FsmEvents::UpdateCursorTooltip(x, y, &tooltip, &owner));
        return (tooltip ? tooltip->text : std::string("(none)")) + " of " + owner;
    };

    EXPECT_EQ(moveTo(emptyX, emptyY), "idle");
    // Over nothing neither answer is written: the tooltip stays empty and so does the owner's
    // name.
    EXPECT_EQ(tooltipAt(emptyX, emptyY), "(none) of ");
    EXPECT_EQ(moveTo(gateX, gateY), "active");
    EXPECT_EQ(tooltipAt(gateX, gateY), "tooltips/gate_closed of yard.gate");
    EXPECT_EQ(moveTo(pointOver("rope").first, pointOver("rope").second), "pickup");

    EXPECT_TRUE(colourNear(game_.captureFrame(frame).pixel(gateX, gateY), GateWood)) << "the yard drawn with its gate";

    game_.pushMouseMove(gateX, gateY);
    game_.pushButton(true, SDL_BUTTON_LEFT, gateX, gateY);
    game_.step(frame);
    // The press had a frame of its own, so the game sees it before the release. The three frames
    // after it let the handler run and show its effect.
    game_.pushButton(false, SDL_BUTTON_LEFT, gateX, gateY);
    game_.step(frame, 3);
    // The gate's "onLMouseUp" either opens it or, while its game functions
    // are missing, has its failure logged with the object and state.
    EXPECT_TRUE(object("gate").getCurrentState()->getName() == "open" || game_.log().count("Lua 'gate' [closed]") != 0)
        << "the click reached the gate's handler";
}
}

namespace
{
TEST_F(ExploreCoreTest, AFailedItemUseDropsTheItemAtTheNextUpdateUnlessTheSectionChanges)
{
    // Only the item handler goes; the one for onLMouseUp stays. An object that takes clicks but
    // not the item is what makes this a failed use.
    setRecorder(*object("gate").getCurrentState(), ExploreCore::onInventoryItemApplied, false);
    // The plain pass comes first and ends with the hand emptied, so the second can pick up the key
    // anew.
    for (const bool sectionChange : {false, true})
    {
        SCOPED_TRACE(sectionChange ? "section change first" : "plain");
        picked().onPickItem(GameplayEvents::PickInventoryItem("key"));
        // The release is left to others although it asks for the drop.
        EXPECT_TRUE(mouse(LeftRelease, "gate"));
        ASSERT_TRUE(core().isDropItemPending());
        // The change of section takes the pending drop back, so the key stays in the hand.
        if (sectionChange)
            main_->dispatch(LocationEvents::GotoSection("well", false, false));
        EXPECT_EQ(core().isDropItemPending(), !sectionChange);
        // No time has to pass: the next update of the core is what carries out the drop.
        core().react(FsmEvents::Update(0.0f));
        EXPECT_FALSE(core().isDropItemPending());
        // The drop reaches the picked items as an event of its own, so it takes a frame before the
        // hand is empty.
        game_.step(1.0f / 60.0f);
        EXPECT_EQ(picked().hasHeldItem(), sectionChange) << "the drop reached the picked items";
        picked().dropItems(true);
    }
}

TEST_F(ExploreCoreTest, ResetRebuildsTheExploreStateOfItsSection)
{
    // Gives the old core a hovered object, so that its end has a leave to deliver.
    mouse(Move, "gate");
    ASSERT_NE(core().getHoveredObject(), nullptr);
    // Posted and not dispatched, because the reset destroys the very state it is about. It is
    // carried out in the step that follows.
    LocationPlay::location(game_).postEvent(ExploreEvents::Reset());
    game_.step(1.0f / 60.0f);
    main_ = active<MainExplore>(game_);
    ASSERT_NE(main_, nullptr);
    EXPECT_EQ(core().getHoveredObject(), nullptr) << "a new core";
    EXPECT_EQ(ran(),
              (std::vector<std::string>{"onMouseMove yard.gate", "onMouseEnter yard.gate", "onMouseLeave yard.gate"}))
        << "the old core leaves the object it hovered";
    // One exit and one entry show that the state was rebuilt once and not several times.
    EXPECT_EQ(game_.log().count("Exiting section 'yard'"), 1u);
    EXPECT_EQ(game_.log().count("Entering section 'yard'"), 1u);

    Gamecore::Section& well = *LocationPlay::location(game_).getLocation()->getSection("well");
    LocationPlay::location(game_).postEvent(LocationEvents::GotoSection("well", false, false));
    // Waits for both the state and the location to name the well, as the two need not change in
    // the same frame.
    ASSERT_TRUE(LocationPlay::stepUntil(game_, [&] {
        const FsmStates::LocationStates::Explore* explore = active<FsmStates::LocationStates::Explore>(game_);
        return explore && explore->getSection() == &well && LocationPlay::location(game_).getCurrentSection() == &well;
    }));
    // Forgets the entries and exits of the way here, so the counts below belong to the second
    // reset.
    game_.log().clear();
    LocationPlay::location(game_).postEvent(ExploreEvents::Reset());
    game_.step(1.0f / 60.0f);
    const FsmStates::LocationStates::Explore* explore = active<FsmStates::LocationStates::Explore>(game_);
    ASSERT_NE(explore, nullptr);
    EXPECT_EQ(explore->getSection(), &well) << "the section handed on to the new state";
    EXPECT_EQ(game_.log().count("Exiting section 'well'"), 1u);
    EXPECT_EQ(game_.log().count("Entering section 'well'"), 1u);
    EXPECT_EQ(game_.log().count("Exiting section 'yard'"), 1u) << "the main section is rebuilt too";
    EXPECT_EQ(LocationPlay::errors(game_), "");
}
}
