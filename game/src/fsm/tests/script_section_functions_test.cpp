// The script functions for sections, locations, hidden-object rounds, control
// locks and pause, run as object scripts in the real game: which forms of
// their arguments post what, what they refuse and say, and what they change
// in the model at once.
#include "game/src/fsm/fsm_game_script_context.h"
#include "game/src/fsm/location/tests/transit_probe.h"
#include "game/src/fsm/tests/script_game.h"

#include "game/src/gamecore/explore.h"
#include "game/src/gamecore/explore_hob_link.h"
#include "game/src/gamecore/explore_hob_link_group.h"
#include "game/src/gamecore/explore_hob_link_object.h"
#include "game/src/gamecore/explore_object.h"
#include "game/src/gamecore/location_base.h"
#include "game/src/gamecore/model.h"
#include "game/src/gamecore/section.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace ScriptSectionTests
{
using Gamecore::Sections::ExploreObject;
using ScriptTesting::Results;
using ScriptTesting::ScriptGame;
using TransitTesting::TransitProbe;
using Lines = std::vector<std::string>;

// The event names posted() picks out of what the probe has seen. Expected lists hold only these
// kinds, so a script function that starts to post some other kind needs its name here, or the
// comparisons below will not show it.
const std::set<std::string> postedByScripts = {
    "GotoSection",          "GotoLocation", "StartHobRound", "NotifyHobObjectClicked",
    "NotifyHobObjectFound", "HobItemFound", "UpdateHob",     "LockControls"};

// One game serves the whole suite, so whatever a case changes in the model is still there for the
// next one. SetUp restores only the place and empties the probe and the log; pause counts, overlap
// flags and the like must be put back by the case itself. Loops over a table call SetUp by hand,
// because the test framework runs it once per test and not once per row.
class SectionFunctionsTest : public testing::Test
{
protected:
    static void SetUpTestSuite() { world_ = std::make_unique<ScriptGame>(); }
    static void TearDownTestSuite() { world_.reset(); }

    void SetUp() override
    {
        // Every case starts in the yard's main view with nothing pending.
        if (!world_->game().settleIn("yard"))
        {
            // A case may have ended in another section or in another location, so both events are
            // posted. The location goes first because the section named after it is one of its
            // own.
            world_->game().post(LocationEvents::GotoLocation("yard", true, true));
            world_->game().post(LocationEvents::GotoSection("yard", false, false));
            ASSERT_TRUE(world_->game().settleIn("yard"));
        }
        // Emptied last: the way back to the yard posts a GotoLocation and a GotoSection of its
        // own, which would otherwise be counted as posted by the script under test.
        TransitProbe::seen().clear();
        log().clear();
    }

    // Runs source as the gate's script; what it posts is applied before this returns.
    static Results run(const std::string& source) { return world_->run(source); }
    // The same as the script of another object, or of none.
    static Results runAs(ExploreObject* object, const std::string& source)
    {
        Results results;
        // The results leave the dispatch through the captured reference. The script path given
        // here is the one that log prefixes show, and the overlap test below looks for it.
        world_->game().inDispatch(
            [&] { results = ScriptTesting::runAs(world_->context(), "/test/script.lua", object, source); });
        return results;
    }
    static Lines posted() { return TransitProbe::seenOf(postedByScripts); }
    static Gamecore::Model& model() { return world_->game().model(); }
    static LogCapture& log() { return world_->game().harness().log(); }
    static Lines errors(const Lines& expected = {}) { return world_->errors(expected); }
    static std::string root() { return model().getRootPath(); }

    static std::unique_ptr<ScriptGame> world_;
};

std::unique_ptr<ScriptGame> SectionFunctionsTest::world_;

TEST_F(SectionFunctionsTest, GotoSectionPostsForKnownOtherSectionsOnly)
{
    struct Case
    {
        const char* source;
        Lines posted;
        Lines errors;
    };
    // Only a real true sets the last flag: 1 and 'true' leave it false without a complaint. A
    // number is taken as a name, so 7 is looked up as '7', while a table or no argument is
    // refused. The section 'desk' exists, but in the workshop, so from the yard it counts as not
    // found.
    const Case cases[] = {
        {"gotoSection('yard')", {}, {}},
        {"gotoSection('well')", {"GotoSection well false false"}, {}},
        {"gotoSection('well', true)", {"GotoSection well false true"}, {}},
        {"gotoSection('well', false)", {"GotoSection well false false"}, {}},
        {"gotoSection('well', 1)", {"GotoSection well false false"}, {}},
        {"gotoSection('well', 'true')", {"GotoSection well false false"}, {}},
        {"gotoSection('desk')", {}, {"section 'desk' not found"}},
        {"gotoSection(7)", {}, {"section '7' not found"}},
        {"gotoSection()", {}, {"used with invalid parameters!"}},
        {"gotoSection({})", {}, {"used with invalid parameters!"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.source);
        // run() applies what the row posts, so a row that goes to the well leaves the game there.
        // Without the way back the next gotoSection('well') would name the current section and
        // post nothing, as the row for 'yard' does.
        SetUp();
        EXPECT_EQ(run(c.source), Results{});
        EXPECT_EQ(posted(), c.posted);
        EXPECT_EQ(errors(c.errors), c.errors);
    }
    // Both calls run in the old section: the second is a change of its own.
    SetUp();
    run("gotoSection('well') gotoSection('well')");
    EXPECT_EQ(posted(), (Lines{"GotoSection well false false", "GotoSection well false false"}));
}

TEST_F(SectionFunctionsTest, GotoLocationResolvesTheNameAndDefaultsToACrossfade)
{
    const std::string workshop = root() + "/workshop.loc";
    const std::string nowhere = root() + "/nowhere.loc";
    struct Case
    {
        std::string source;
        Lines posted;
        Lines errors;
    };
    // A bare name gets the root path in front and ".loc" behind, so 'workshop' and 'workshop.loc'
    // post the same full path, and a full path is taken as it is. The first flag defaults to true
    // and the second to false; arguments that are no booleans fall back to these, so 0 and 'yes'
    // still post "true false". All three forms of the current location's name post nothing. An
    // unknown name is reported twice, both times with the resolved path.
    const Case cases[] = {
        {"gotoLocation('workshop')", {"GotoLocation " + workshop + " true false"}, {}},
        {"gotoLocation('workshop', false)", {"GotoLocation " + workshop + " false false"}, {}},
        {"gotoLocation('workshop', false, true)", {"GotoLocation " + workshop + " false true"}, {}},
        {"gotoLocation('workshop', false, false)", {"GotoLocation " + workshop + " false false"}, {}},
        {"gotoLocation('workshop.loc', 0, 'yes')", {"GotoLocation " + workshop + " true false"}, {}},
        {"gotoLocation('" + workshop + "')", {"GotoLocation " + workshop + " true false"}, {}},
        {"gotoLocation('yard')", {}, {}},
        {"gotoLocation('yard.loc')", {}, {}},
        {"gotoLocation('" + root() + "/yard.loc')", {}, {}},
        {"gotoLocation('nowhere')", {}, {"Location not found: " + nowhere, "location '" + nowhere + "' not found"}},
        {"gotoLocation()", {}, {"used with invalid parameters!"}},
        {"gotoLocation(true)", {}, {"used with invalid parameters!"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.source);
        SetUp();
        EXPECT_EQ(run(c.source), Results{});
        EXPECT_EQ(posted(), c.posted);
        EXPECT_EQ(errors(c.errors), c.errors);
    }
}

TEST_F(SectionFunctionsTest, WhereThePlayerIsAnswersForEveryFormOfTheName)
{
    // Section names must match exactly, case included, so 'Yard' is not 'yard'. Locations are
    // compared after the name is resolved, so the bare name, the name with its extension and the
    // full path give one answer.
    const std::string full = root() + "/yard.loc";
    EXPECT_EQ(run("return isInSection('yard'), isInSection('well'), isInSection('Yard'), isInSection('')"),
              (Results{"true", "false", "false", "false"}));
    EXPECT_EQ(run("return isInLocation('yard'), isInLocation('yard.loc'), isInLocation('" + full +
                  "'), isInLocation('workshop'), isInLocation('" + root() + "/workshop.loc')"),
              (Results{"true", "true", "true", "false", "false"}));
    // A change is posted: the same run still answers for the old place.
    EXPECT_EQ(run("gotoSection('well') return isInSection('yard'), isInSection('well')"), (Results{"true", "false"}));
    ASSERT_TRUE(world_->game().settleIn("well"));
    EXPECT_EQ(run("return isInSection('well')"), Results{"true"});

    // Before the first section is entered no name matches.
    const std::optional<std::string> current = model().getCurrentSectionName();
    // The empty name is asked as well, to show that an unset section is not taken for one named
    // "". The name was copied out before the reset, which therefore cannot touch it, and it is put
    // back because later cases share this model.
    model().resetCurrentSectionName();
    EXPECT_EQ(run("return isInSection('well'), isInSection('')"), (Results{"false", "false"}));
    model().setCurrentSectionName(*current);

    // Typed: a number is no string.
    EXPECT_EQ(run("return isInSection(1)").at(0).rfind("error: ", 0), 0u);
    // rfind with position 0 can match only at the very start, so this tests that the result begins
    // with "error: ". Such a refusal comes back as a result of the run and not through the log,
    // which is why errors() is empty afterwards.
    EXPECT_EQ(run("return isInLocation()").at(0).rfind("error: ", 0), 0u);
    EXPECT_EQ(errors(), Lines{});
}

TEST_F(SectionFunctionsTest, HiddenObjectNoticesCarryTheRunningObjectAndTheCurrentSection)
{
    ExploreObject* gate = &world_->gate();
    struct Case
    {
        const char* source;
        ExploreObject* object;
        Lines posted;
    };
    // The last word of StartHobRound is the object whose script ran, or "-" when the script has
    // none. NotifyHobObjectFound carries the object that was named instead, so an unknown name
    // leaves nothing to post.
    const Case cases[] = {
        {"startHobRound('desk', 'desk')", gate, {"StartHobRound desk desk 0 gate"}},
        {"startHobRound('desk', 'desk')", nullptr, {"StartHobRound desk desk 0 -"}},
        // The location answers the first with a refresh of the list.
        {"notifyHobObjectClicked('anything')", gate, {"NotifyHobObjectClicked", "HobItemFound yard", "UpdateHob"}},
        {"notifyHobObjectFound('gate')", gate, {"NotifyHobObjectFound gate"}},
        {"notifyHobObjectFound('no_such_object')", gate, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.source);
        SetUp();
        EXPECT_EQ(runAs(c.object, c.source), Results{});
        EXPECT_EQ(posted(), c.posted);
    }
    // The yard has no section "desk": the location says so, not the script.
    SetUp();
    // The loop above compares events only, since some of its rows also log errors. The two rows
    // that do are run again here, each after a SetUp, so that the log holds the message of that
    // one call.
    runAs(gate, "startHobRound('desk', 'desk')");
    EXPECT_EQ(errors({"Can't find section 'desk'"}), Lines{"Can't find section 'desk'"});
    SetUp();
    runAs(gate, "notifyHobObjectFound('no_such_object')");
    EXPECT_EQ(errors({"Can't find object \"no_such_object\""}), Lines{"Can't find object \"no_such_object\""});
}

TEST_F(SectionFunctionsTest, OverlappedTargetsReportEachMissingLinkAndAlwaysRefreshTheList)
{
    // Fetched from the model while the game stays in the yard: the functions go by the section of
    // the running object, not by the place the player is in.
    Gamecore::LocationBase* workshop = model().getLocation("workshop");
    ASSERT_NE(workshop, nullptr);
    Gamecore::Sections::Explore* desk = workshop->getSection("desk")->getExplore();
    ASSERT_NE(desk, nullptr);
    ASSERT_NE(desk->getHobLink(), nullptr);
    ExploreObject* deskObject = nullptr;
    // forEachObject visits every object, so the check keeps the first one. Any object of the desk
    // will do, since only its section matters.
    desk->forEachObject([&](ExploreObject& object) {
        if (!deskObject)
            deskObject = &object;
    });
    ASSERT_NE(deskObject, nullptr);
    Gamecore::Sections::ExploreHobLinkObject* hammer = desk->getHobLink()->findGroup("tools")->findTarget("hammer");
    ASSERT_NE(hammer, nullptr);
    // A known start for the table. The rows run in order on this one flag, which SetUp does not
    // reset: the fifth sets it, the sixth fails and must leave it set, the seventh clears it.
    hammer->setOverlapped(false);

    struct Case
    {
        const char* source;
        ExploreObject* object;
        Lines errors;
        bool hammerOverlapped;
    };
    // Each failing row gets one link further than the one before: no running object, a section
    // without hidden objects, an unknown group, an unknown target. Each reports its own message
    // and leaves the flag alone.
    const Case cases[] = {
        {"setHobObjectOverlapped('tools', 'hammer')", nullptr, {"This function works only for object states"}, false},
        {"setHobObjectOverlapped('tools', 'hammer')", &world_->gate(), {"Section 'yard' doesn't have hob"}, false},
        {"setHobObjectOverlapped('toys', 'hammer')", deskObject, {"Can't find group"}, false},
        {"setHobObjectOverlapped('tools', 'anvil')", deskObject, {"Can't find object"}, false},
        {"setHobObjectOverlapped('tools', 'hammer')", deskObject, {}, true},
        {"clearHobObjectOverlapped('tools', 'anvil')", deskObject, {"Can't find object"}, true},
        {"clearHobObjectOverlapped('tools', 'hammer')", deskObject, {}, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.source);
        SetUp();
        EXPECT_EQ(runAs(c.object, c.source), Results{});
        EXPECT_EQ(errors(c.errors), c.errors);
        EXPECT_EQ(hammer->isOverlapped(), c.hammerOverlapped);
        // Expected for the failing rows too: the refresh is posted whether or not the target was
        // found.
        EXPECT_EQ(posted(), Lines{"UpdateHob"});
    }
    SetUp();
    runAs(nullptr, "setHobObjectOverlapped('tools', 'hammer')");
    EXPECT_NE(log().count("/test/script.lua: FsmStates::GameScriptContext::setHobObjectOverlapped('tools', 'hammer')"),
              0u)
        << "the arguments are in the prefix";
}

TEST_F(SectionFunctionsTest, PausesNestAndControlLocksDoNot)
{
    ASSERT_TRUE(model().isPauseable());
    ASSERT_EQ(model().getPauseCount(), 0);
    // The count goes 0, 2, 1, 0. One more unpause then fails with a message and leaves it at 0
    // instead of taking it below.
    run("pauseGame() pauseGame()");
    EXPECT_EQ(model().getPauseCount(), 2);
    run("unpauseGame()");
    EXPECT_EQ(model().getPauseCount(), 1) << "each pause needs its own unpause";
    run("unpauseGame()");
    EXPECT_EQ(model().getPauseCount(), 0);
    EXPECT_EQ(errors(), Lines{});
    run("unpauseGame()");
    EXPECT_EQ(model().getPauseCount(), 0);
    EXPECT_EQ(errors({"failed!"}), Lines{"failed!"});

    // The failed unpause above has logged an error, which the last check of this case must not
    // see. The probe needs no clearing, since the pause calls add nothing of the kinds posted()
    // asks for.
    log().clear();
    // lockControls takes no notice of its arguments. Each call posts an event of its own, yet the
    // lock is a state and not a count, so a single unlock undoes both.
    run("lockControls() lockControls('ignored', 1)");
    EXPECT_TRUE(model().isInputLocked());
    run("unlockControls()");
    EXPECT_FALSE(model().isInputLocked()) << "one unlock ends any number of locks";
    EXPECT_EQ(posted(), (Lines{"LockControls true", "LockControls true", "LockControls false"}));
    EXPECT_EQ(errors(), Lines{});
}
}
