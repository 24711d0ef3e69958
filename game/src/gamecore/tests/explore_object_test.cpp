// Explore objects without a view: the script split, Lua events, timers,
// state changes and saved records.
#include "game/src/gamecore/tests/explore_object_fixture.h"

#include "engine/internals/serialize/tests/stored_archive.h"

#include <lua.hpp>

#include <gmock/gmock.h>

namespace
{
using namespace GamecoreTest;
using Gamecore::Sections::ExploreObject;
using Gamecore::Sections::ExploreObjectState;
using SerializeTest::ArchiveForm;
using SerializeTest::StoredArchive;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// The text before the first line of three dashes is the shared header; each such line names the
// state that owns the text up to the next one. Both parts define onStateEnter but only open
// defines onTimer, so a test can tell whether a handler leaked from one state into the other.
const char* const DoorScript = R"(print("header")
---closed
function onStateEnter(path, from) print("closed entered", path, from) end
---open
function onStateEnter(path, from) print("open entered", path, from) end
function onTimer(path, name) print("timer", path, name) end
)";

using ExploreObjectScriptTest = ExploreObjectFixture;

// One script yields two separate Lua states. If the parts shared a single state, the onStateEnter
// of open, compiled later, would replace the one of closed, and closed would answer to onTimer as
// well.
TEST_F(ExploreObjectScriptTest, EachStateCompilesTheHeaderAndItsOwnPart)
{
    addState("closed");
    addState("open");
    compileScript(DoorScript);

    // The prelude's include line and the header run once in each state's Lua state.
    EXPECT_THAT(printed(), ElementsAre("header", "header"));
    ASSERT_NE(object->findState("closed")->getLuaState(), nullptr);
    ASSERT_NE(object->findState("open")->getLuaState(), nullptr);
    EXPECT_NE(object->findState("closed")->getLuaState(), object->findState("open")->getLuaState());

    // The two header lines are dropped here so that the next comparison holds nothing but handler
    // output.
    world.context.clearPrinted();
    // The caller passes just the name of the state being left. The object path hall.door, which
    // the handler gets as its first argument, is added by callStateEnter itself.
    EXPECT_TRUE(object->findState("closed")->callStateEnter("open"));
    EXPECT_TRUE(object->findState("open")->callStateEnter(""));
    EXPECT_FALSE(object->findState("closed")->callTimer("blink")) << "closed has no onTimer of its own";
    EXPECT_THAT(printed(), ElementsAre("closed entered\thall.door\topen", "open entered\thall.door\t"));
    EXPECT_FALSE(object->findState("open")->hasLMouseUpHandler());
    EXPECT_TRUE(LogCapture::instance().lines().empty());
}

TEST_F(ExploreObjectScriptTest, APartOfAnUnknownStateIsSkippedWithAWarning)
{
    addState("open");
    compileScript(DoorScript);
    // The script is read in two passes, and each meets the part named closed without finding such
    // a state, so the same warning comes twice. An undescribed part does not end the pass: open
    // stands after it in the script and still gets its Lua state.
    EXPECT_EQ(LogCapture::instance().count("Location::loadObjectScript: state 'closed' not described in object 'door'"),
              2u)
        << "once while scanning, once while compiling";
    EXPECT_NE(object->findState("open")->getLuaState(), nullptr);
}

// With no separator line the whole text counts as header and no part belongs to a state. The
// script is then reported as empty although it defines a function, and an event sent to a state
// without a Lua state returns false instead of failing.
TEST_F(ExploreObjectScriptTest, AScriptWithoutSeparatorGivesNoLuaState)
{
    addState("open");
    compileScript("function onUpdate(path) end\n");
    EXPECT_TRUE(LogCapture::instance().contains("Location::loadObjectScript: Empty script '/scratch/door.lua'"));
    EXPECT_EQ(object->findState("open")->getLuaState(), nullptr);
    EXPECT_FALSE(object->findState("open")->executeEvent("onUpdate", {"hall.door"}));
}

// Compilation follows the order of the parts in the script, not the order in which the states were
// added. Here broken is added first but stands second in the script, so closed is compiled before
// the error and keeps its Lua state, while open, which comes after it, gets none.
TEST_F(ExploreObjectScriptTest, ACompileErrorStopsTheStatesAfterIt)
{
    addState("broken");
    addState("closed");
    addState("open");
    // The syntax error is the function without a name in the middle part. The other two parts are
    // valid, so a missing Lua state for open can only come from stopping at the error.
    compileScript("---closed\nfunction onUpdate(path) end\n---broken\nfunction (\n---open\nfunction onUpdate() end\n");
    EXPECT_TRUE(LogCapture::instance().contains(
        "Location::loadObjectScript: Error while compiling Lua state broken in file'/scratch/door.lua'"));
    EXPECT_NE(object->findState("closed")->getLuaState(), nullptr);
    EXPECT_EQ(object->findState("broken")->getLuaState(), nullptr);
    EXPECT_EQ(object->findState("open")->getLuaState(), nullptr);
}

TEST_F(ExploreObjectScriptTest, TheScanGathersResourcesAndEachStatesSectionsAndLocations)
{
    addState("closed");
    addState("open");
    // Calls in the header count for the object as a whole, calls in a part for that state. So the
    // picture lands in the object's resource pack, cellar in closed and garden in open, and each
    // list is also checked for not holding what belongs elsewhere.
    scratch.write("door.lua", "showPicture(\"/img/door.png\")\n"
                              "---closed\nfunction onLMouseUp(p) gotoSection(\"cellar\") end\n"
                              "---open\nfunction onLMouseUp(p) gotoLocation(\"garden\") end\n");
    // This test calls setScript directly instead of compileScript; the lists below are filled by
    // the time it returns. No handler has been called by then, so gotoSection and gotoLocation are
    // found by reading the text, not by running it.
    object->setScript("/scratch/door.lua");
    EXPECT_THAT(object->getResourcePack().getTextures(), ElementsAre("/img/door.png"));
    EXPECT_TRUE(object->getResourcePack().getSections().empty());
    EXPECT_TRUE(object->getResourcePack().getLocations().empty());
    EXPECT_THAT(object->findState("closed")->getSections(), ElementsAre("cellar"));
    EXPECT_TRUE(object->findState("closed")->getLocations().empty());
    EXPECT_TRUE(object->findState("open")->getSections().empty());
    // The script names the location as plain garden, but the lookup takes the full path: the name
    // is expanded to /locations/garden.loc.
    EXPECT_TRUE(object->findState("open")->referencesLocation("/locations/garden.loc"));
}

using ExploreObjectEventTest = ExploreObjectFixture;

// A state need not define every handler, and events such as onUpdate recur on each update. The
// false result is the only sign of a missing handler; a log line would be repeated for as long as
// the state is current.
TEST_F(ExploreObjectEventTest, AMissingHandlerIsFalseAndSilent)
{
    addState("open");
    compileScript("---open\n");
    for (int frame = 0; frame < 3; ++frame)
        EXPECT_FALSE(object->findState("open")->executeEvent("onUpdate", {"hall.door"}));
    EXPECT_TRUE(LogCapture::instance().lines().empty());
}

TEST_F(ExploreObjectEventTest, AFailingHandlerIsLoggedAndTheNextEventRuns)
{
    addState("open");
    compileScript("---open\nfunction onUpdate(path) error(\"jammed\") end\n"
                  "function onMouseEnter(path) print(\"hover\", path) end\n");
    ExploreObjectState& open = *object->findState("open");
    // The result is true although the handler raised an error: it says that a handler was there
    // and was called, not that it succeeded. The failure itself shows up only in the log, as one
    // error that names the object and the state.
    EXPECT_TRUE(open.executeEvent("onUpdate", {"hall.door"}));
    const std::vector<std::string> errors = LogCapture::instance().messagesAtLevel(LogLevel::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_THAT(errors[0], HasSubstr("Lua 'door' [open]: "));
    EXPECT_THAT(errors[0], HasSubstr("jammed"));

    // This event runs in the same Lua state as the failed one, so the error must leave that state
    // usable. The stack check that follows covers both calls: an error message left behind would
    // keep the top above 0 and add up over many events.
    EXPECT_TRUE(open.executeEvent("onMouseEnter", {"hall.door"}));
    EXPECT_THAT(printed(), ElementsAre("hover\thall.door"));
    EXPECT_EQ(lua_gettop(open.getLuaState()), 0) << "the stack is left as it was";
}

TEST_F(ExploreObjectEventTest, TheHandlerRunsUnderTheObjectsExecutionRecord)
{
    addState("open");
    compileScript("---open\nfunction onUpdate(path) print(path) end\n");
    // The update sends onUpdate to the current state, so a state has to be entered first.
    object->gotoState("open");
    object->update(0.1f);
    const std::vector<TestScriptContext::PrintedLine> lines = world.context.printed();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].text, "hall.door");
    // The script name recorded with the printed line comes from the execution record that was
    // current while the handler ran. Without it, output could not be traced to its script, and
    // getCurrentExploreObject would not know the object during the call.
    EXPECT_EQ(lines[0].script, "/scratch/door.lua");
    EXPECT_EQ(world.context.getCurrentExploreObject(), nullptr) << "the record is popped";
}

// Values once went into Lua source between double quotes: a quote, "]]" or
// `")` in a value ended the literal and the rest ran as code.
TEST_F(ExploreObjectEventTest, ValuesWithQuotesAndBracketsArriveIntact)
{
    addState("open");
    // The timer handler joins its arguments with a bar so that a changed or shortened value shows
    // in the text. The item handler prints the length and the fourth byte, because a zero byte
    // would be hard to check in printed text.
    compileScript("---open\nfunction onTimer(path, name) print(path .. \"|\" .. name) end\n"
                  "function onInventoryItemApplied(path, item) print(#item, item:byte(4)) end\n");
    ExploreObjectState& open = *object->findState("open");
    const std::string hostile = R"(key") print("injected") --)";
    // These values cover what could end or alter a Lua literal: quotes, closing brackets, a raw
    // tab and newline, and a backslash followed by the digit 0, which Lua source would read as an
    // escape for a zero byte.
    const std::vector<std::string> values = {hostile, "a]]b", "it's \"quoted\"", "tab\tand\nline", "\\0"};
    for (const std::string& value : values)
        EXPECT_TRUE(open.callTimer(value));
    // The length 8 is given explicitly because a view built from the bare literal would stop at
    // the zero byte and hold 3 characters. The bytes are n, u, l, 0, b, y, t, e, so the handler
    // prints length 8 and byte 0.
    EXPECT_TRUE(open.executeEvent("onInventoryItemApplied", {"hall.door", std::string_view("nul\0byte", 8)}));
    EXPECT_TRUE(open.executeEvent("onInventoryItemApplied", {"hall.door", ""}));

    std::vector<std::string> expected;
    expected.reserve(values.size() + 2);
    for (const std::string& value : values)
        expected.push_back("hall.door|" + value);
    expected.emplace_back("8\t0");
    // For the empty item the length is 0 and byte(4) returns no value at all, so print gets a
    // single argument and writes no tab.
    expected.emplace_back("0");
    EXPECT_EQ(printed(), expected);
    EXPECT_TRUE(LogCapture::instance().lines().empty());

    // The old source form of the same call runs the injected code.
    world.context.clearPrinted();
    // Pasted together, the line reads onTimer("hall.door", "key") print("injected") --"). The
    // quote inside the value closes the literal after key, the print becomes a second statement,
    // and the two dashes turn the leftover quote and bracket into a comment, so the whole compiles
    // without error.
    const std::string oldSource = "onTimer(\"hall.door\", \"" + hostile + "\")\n";
    ASSERT_EQ(luaL_dostring(open.getLuaState(), oldSource.c_str()), 0);
    EXPECT_THAT(printed(), ElementsAre("hall.door|key", "injected"));
}

using ExploreObjectTimerTest = ExploreObjectFixture;

TEST_F(ExploreObjectTimerTest, TimersFireInNameOrderWhenTheyRunOut)
{
    addState("open");
    compileScript("---open\nfunction onTimer(path, name) print(name) end\n");
    object->gotoState("open");
    ASSERT_TRUE(object->startTimer("blink", 2.0f));
    ASSERT_TRUE(object->startTimer("creak", 1.5f));
    // A duration of 0 is accepted and the timer is kept, but it does not expire on the next
    // update. It stays until discardTimer removes it.
    ASSERT_TRUE(object->startTimer("never", 0.0f));
    // A second start under a running name is refused and leaves the first duration in place. Had
    // it taken the 5.0 s, blink would fire on the tenth update, after the loop below has ended.
    EXPECT_FALSE(object->startTimer("blink", 5.0f));
    EXPECT_TRUE(LogCapture::instance().contains("Gamecore::Explore: trying to add already launched timer 'blink'"));

    std::vector<std::vector<std::string>> fired;
    for (int update = 0; update < 6; ++update)
    {
        // Clearing before each update makes every entry of fired hold the output of that one
        // update. With steps of 0.5 s, creak at 1.5 s falls on the third and blink at 2.0 s on the
        // fourth. These numbers are exact in binary, so no rounding shifts an expiry by one
        // update.
        world.context.clearPrinted();
        object->update(0.5f);
        fired.push_back(printed());
    }
    using V = std::vector<std::string>;
    EXPECT_EQ(fired, (std::vector<V>{{}, {}, {"creak"}, {"blink"}, {}, {}}))
        << "2.0 s fires on the fourth 0.5 s update; the second start kept 2.0 s";
    EXPECT_FALSE(object->hasTimer("blink"));
    EXPECT_TRUE(object->hasTimer("never")) << "a timer of 0 never runs down";
    object->discardTimer("never");
    EXPECT_FALSE(object->hasTimer("never"));
}

// An expired timer has to be removed before its handler runs. Otherwise startTimer inside the
// handler would find the name still in use, refuse it and log a message, and the check for an
// empty log at the end would fail.
TEST_F(ExploreObjectTimerTest, TwoTimersExpiringTogetherFireInNameOrderAndMayRestart)
{
    addState("open");
    compileScript("---open\nfunction onTimer(path, name) print(name) startTimer(name) end\n");
    // The handler restarts its timer through a Lua function of the test.
    lua_State* luaState = object->findState("open")->getLuaState();
    // The closure below carries the object as a raw pointer in its one upvalue. Lua does not own
    // it, so the function may be called only while the object is alive.
    lua_pushlightuserdata(luaState, object.get());
    lua_pushcclosure(
        luaState,
        [](lua_State* state) {
            auto* self = static_cast<ExploreObject*>(lua_touserdata(state, lua_upvalueindex(1)));
            lua_pushboolean(state, self->startTimer(lua_tostring(state, 1), 1.0f));
            return 1;
        },
        1);
    lua_setglobal(luaState, "startTimer");
    object->gotoState("open");
    // Zeta is started before alpha, so firing in the order of starting would print zeta first. The
    // expected order can only come from the names.
    object->startTimer("zeta", 1.0f);
    object->startTimer("alpha", 1.0f);
    // A single update of 1.0 s expires both timers, and both are started again for 1.0 s while it
    // runs. Each name is printed once, so a timer restarted in a handler is not counted down by
    // the update that is still in progress.
    object->update(1.0f);
    EXPECT_THAT(printed(), ElementsAre("alpha", "zeta"));
    EXPECT_TRUE(object->hasTimer("alpha"));
    EXPECT_TRUE(object->hasTimer("zeta"));
    EXPECT_TRUE(LogCapture::instance().lines().empty());
}

TEST_F(ExploreObjectTimerTest, TheTimerEventIsTheOldCallsValues)
{
    addState("open");
    // The handler takes a variable argument list and prints its length, so an extra argument, even
    // a nil, would change the leading 2.
    compileScript("---open\nfunction onTimer(...) print(select('#', ...), ...) end\n");
    object->gotoState("open");
    object->startTimer("blink", 0.25f);
    object->update(0.25f);
    // onTimer("hall.door", "blink") gets exactly these two strings.
    EXPECT_THAT(printed(), ElementsAre("2\thall.door\tblink"));
}

using ExploreObjectStateChangeTest = ExploreObjectFixture;

// Without a view a change of state is complete as soon as gotoState returns. The transfer
// registered for closed to open is found but not started, since there is nothing to show, and the
// new state counts as stable at once.
TEST_F(ExploreObjectStateChangeTest, WithoutAViewOnlyTheCurrentAndPreviousStatesChange)
{
    addState("closed");
    addState("open");
    auto transfer = boost::intrusive_ptr(new CountingTransfer(1));
    object->addTransfer("closed", "open", transfer);
    EXPECT_EQ(object->findTransfer("closed", "open"), transfer.get());
    // A transfer is registered for one direction; going back from open to closed finds none.
    EXPECT_EQ(object->findTransfer("open", "closed"), nullptr);

    EXPECT_TRUE(object->gotoState("closed"));
    // The flag is set by hand so that the false after the next change proves that gotoState resets
    // it.
    object->setStateEntered(true);
    EXPECT_TRUE(object->gotoState("open"));
    EXPECT_EQ(object->getCurrentState(), object->findState("open"));
    EXPECT_EQ(object->getPreviousState(), object->findState("closed"));
    EXPECT_FALSE(object->isStateEntered());
    EXPECT_FALSE(object->isChangingState());
    EXPECT_EQ(object->getCurrentStateIfStable(), object->findState("open"));
    EXPECT_TRUE(transfer->calls.empty());
    EXPECT_FALSE(transfer->isStarted());

    EXPECT_FALSE(object->gotoState("ajar"));
    EXPECT_TRUE(LogCapture::instance().contains("ExploreObject::gotoState: trying to go in unexistent state 'ajar'"));
    EXPECT_EQ(object->getCurrentState(), object->findState("open"));

    // Going to the state it is in is an ordinary change.
    EXPECT_TRUE(object->gotoState("open"));
    EXPECT_EQ(object->getPreviousState(), object->findState("open"));
}

TEST_F(ExploreObjectStateChangeTest, LeavingAStateThatNamesASectionRecomputesTheLocationsPriorities)
{
    // The location takes ownership of the new section and the test keeps a reference. An unset
    // resource group serves as the sign that no priority has been computed for the cellar yet.
    Gamecore::Section& cellar = world.location->addSection(std::make_unique<Gamecore::Sections::Explore>(
        sectionElement("cellar"), *world.location, false, "cellar", "/test/manor.loc"));
    addState("closed")->setSections({"cellar"});
    addState("open");
    object->gotoState("closed");
    EXPECT_FALSE(cellar.getResourceGroup()) << "the first state has nothing to compare with";
    // Closed names the cellar and open names nothing, so leaving closed changes the set of
    // sections within reach. That is what sets off the computation which gives the cellar its
    // group.
    object->gotoState("open");
    EXPECT_TRUE(cellar.getResourceGroup()) << "the cellar got its loading priority";
    world.location->clear();
}

TEST_F(ExploreObjectStateChangeTest, ASecondStateOfTheSameNameIsRefused)
{
    ExploreObjectState* first = addState("open");
    // The refused state is reported by a null result, so callers that chain a call on addState
    // depend on unique names. The state added first stays registered under the same pointer.
    EXPECT_EQ(addState("open"), nullptr);
    EXPECT_TRUE(LogCapture::instance().contains("ExploreObject::addState: trying to add the same state 'open'"));
    EXPECT_EQ(object->findState("open"), first);
}

TEST_F(ExploreObjectStateChangeTest, TheFullPathDropsTheLocationsExtension)
{
    EXPECT_EQ(object->getSectionPath(), "hall.door");
    EXPECT_EQ(object->getFullPath(), "manor.hall.door");
}

// Each test of this class runs once for the binary and once for the XML form of the archive, so a
// field that one form loses or reads out of order fails under that form's name.
class ExploreObjectRecordTest : public ExploreObjectFixture, public ::testing::WithParamInterface<ArchiveForm>
{
protected:
    // A fresh door of the section with the given states.
    std::unique_ptr<ExploreObject> freshObject(const std::vector<std::string>& states)
    {
        // The object has the same section and name as the saved one but no current state, timers
        // or variables, so what a test finds after loading comes from the record or from values
        // the test put there.
        auto fresh = std::make_unique<ExploreObject>(*section, "door");
        for (const std::string& name : states)
            fresh->addState(std::make_unique<ExploreObjectState>(
                name, *fresh, std::make_unique<Gamecore::Sections::ExploreObjectStateEmptyIniter>(), true,
                ExploreObjectState::IM_Texture));
        return fresh;
    }
};

TEST_P(ExploreObjectRecordTest, ARecordComesBackIntoAFreshObject)
{
    addState("closed");
    addState("open")->setTooltip("door_open_tip");
    object->gotoState("closed");
    object->gotoState("open");
    object->setStateEntered(true);
    object->startTimer("blink", 1.5f);
    object->setCursorOverride(CrcString("hand"));
    object->setVariable("knocks", "3");
    // The quotes are part of the value. They must survive the XML form as well, where a quote can
    // end an attribute.
    object->setVariable("colour", "\"red\"");
    StoredArchive record(GetParam());
    record.save(*object);

    const auto fresh = freshObject({"closed", "open"});
    // The fresh object is given tooltips, a timer and a variable that the record does not hold.
    // Loading has to replace them, not merge: the old timer and variable must be gone, and closed,
    // saved without a tooltip, must lose its stale one.
    fresh->findState("closed")->setTooltip("stale");
    fresh->findState("open")->setTooltip("stale");
    fresh->startTimer("old", 9.0f);
    fresh->setVariable("old", "x");
    record.load(*fresh);

    EXPECT_EQ(fresh->getCurrentState(), fresh->findState("open"));
    EXPECT_EQ(fresh->getPreviousState(), fresh->findState("closed"));
    EXPECT_TRUE(fresh->isStateEntered());
    EXPECT_TRUE(fresh->hasTimer("blink"));
    EXPECT_FALSE(fresh->hasTimer("old"));
    ASSERT_TRUE(fresh->getCursorOverride());
    EXPECT_EQ(fresh->getCursorOverride()->text, "hand");
    ASSERT_NE(fresh->findVariable("colour"), nullptr);
    EXPECT_EQ(*fresh->findVariable("colour"), "\"red\"");
    EXPECT_EQ(fresh->findVariable("old"), nullptr);
    EXPECT_EQ(fresh->findState("open")->getTooltip(), std::optional<std::string>("door_open_tip"));
    EXPECT_EQ(fresh->findState("closed")->getTooltip(), std::nullopt) << "a save without tooltip removes it";
    EXPECT_TRUE(LogCapture::instance().lines().empty());
}

TEST_P(ExploreObjectRecordTest, MissingStatesAreWarnedAndTheRestLoads)
{
    // The tooltips give the records of the two states real content. The target lacks both states,
    // so loading has to read past that content to reach the variable.
    addState("ajar")->setTooltip("ajar_tip");
    addState("open")->setTooltip("open_tip");
    object->gotoState("ajar");
    object->gotoState("open");
    object->setVariable("knocks", "3");
    StoredArchive record(GetParam());
    record.save(*object);

    const auto fresh = freshObject({"closed", "locked"});
    record.load(*fresh);
    const LogCapture& log = LogCapture::instance();
    EXPECT_TRUE(log.contains("current state 'open' not found! defaulting to 'closed'"));
    EXPECT_TRUE(log.contains("previous state 'ajar' not found!"));
    EXPECT_TRUE(log.contains("could not load state 'ajar' - no such state found"));
    EXPECT_TRUE(log.contains("could not load state 'open' - no such state found"));
    EXPECT_TRUE(log.contains("ExploreObject::serialize() (object 'door')")) << "the messages carry the prefix";
    // A missing current state falls back to a state the object does have, while a missing previous
    // state just becomes null.
    EXPECT_EQ(fresh->getCurrentState(), fresh->findState("closed"));
    EXPECT_EQ(fresh->getPreviousState(), nullptr);
    ASSERT_NE(fresh->findVariable("knocks"), nullptr) << "the skipped records did not derail the rest";
    EXPECT_EQ(*fresh->findVariable("knocks"), "3");
}

TEST_P(ExploreObjectRecordTest, ARecordWithoutStatesLeavesNone)
{
    addState("open");
    StoredArchive record(GetParam());
    record.save(*object);
    const auto fresh = freshObject({"open"});
    // The target is put into a state first, so the null afterwards shows that loading clears it. A
    // record that names no current state is a normal case and logs nothing, unlike one that names
    // a state the object lacks.
    fresh->gotoState("open");
    record.load(*fresh);
    EXPECT_EQ(fresh->getCurrentState(), nullptr);
    EXPECT_EQ(fresh->getPreviousState(), nullptr);
    EXPECT_TRUE(LogCapture::instance().lines().empty());
}

INSTANTIATE_TEST_SUITE_P(BothForms, ExploreObjectRecordTest, ::testing::Values(ArchiveForm::Binary, ArchiveForm::Xml),
                         [](const auto& info) { return SerializeTest::archiveFormName(info.param); });
}
