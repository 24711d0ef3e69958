// The hint bottle in the running game over the sample yard: the charge and
// its indicator, clicks on a full and an empty bottle, the emptying, a full
// bottle clicked in the yard pointing at the next useful object, in the
// workshop at the locked cabinet, whose own hint script runs, and the next
// useful object of each step of the story.
#include "game/src/fsm/hud/hints_closed.h"
#include "game/src/fsm/hud/hints_open.h"
#include "game/src/fsm/hud/hud_base.h"
#include "game/src/fsm/fsm_game_script_context.h"
#include "game/src/fsm/fsm_location_explore_core.h"
#include "game/src/fsm/location/explore.h"
#include "game/src/fsm/location/fade_hidden.h"
#include "game/src/fsm/location/main_explore.h"
#include "game/src/fsm/location/tests/location_play.h"
#include "game/testing/background_loading.h"
#include "game/src/gamecore/drifting_hint_target.h"
#include "game/src/gamecore/explore_object.h"
#include "game/src/gamecore/explore_object_state.h"
#include "game/src/gamecore/location_base.h"
#include "game/src/gamecore/model.h"
#include "game/src/spec/hud/hints.h"
#include "game/src/spec/location_bubbles/mouse_reactive.h"

#include "engine/internals/engine/gui/gui_manager.h"
#include "engine/internals/engine/gui/progress_indicator.h"
#include "engine/internals/engine/gui/widget.h"
#include "engine/internals/engine/scene2d.h"
#include "engine/internals/engine/scene_node.h"
#include "fini/reaction.h"
#include "fini/state_registration.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace HintsTesting
{
using namespace FsmStates::HudStates;
using LocationPlay::active;

// Beside the gameplay's regions: notes what the bottle and the hint search send.
class HintProbe : public Fini::DefaultState<FsmStates::Gameplay, HintProbe, FsmStates::Gameplay::regionCount + 2>
{
public:
    // Lines stay here between tests, which is why SetUp clears them.
    static std::vector<std::string>& seen()
    {
        static std::vector<std::string> lines;
        return lines;
    }

    static void declare(Fini::StateDesc& desc)
    {
        Fini::addReactions<HintProbe, HudEvents::HintRequested, HudEvents::NotifyHintUsed, HudEvents::PlayHintVfx,
                           HudEvents::PlayTransitHintVfx, HudEvents::NotifyHintUnavailable,
                           FsmEvents::Callbacks::IngameHintUsed, FsmEvents::Callbacks::IngameHintUseFailed>(desc);
    }

    Fini::Result react(const HudEvents::HintRequested&) { return note("requested"); }
    Fini::Result react(const HudEvents::NotifyHintUsed&) { return note("used"); }
    Fini::Result react(const HudEvents::PlayHintVfx& event)
    {
        std::string line = "effect";
        // Coordinates are rounded to whole numbers, so the expected lines don't depend on float
        // printing. The searchable part is added just for an event that carries a callback.
        if (event.targetPosition_)
            line += " at " + std::to_string(std::lround(event.targetPosition_->x)) + "," +
                    std::to_string(std::lround(event.targetPosition_->y));
        if (event.callback_)
            line += " for searchable " + std::to_string(event.hintId_) + " in " + std::to_string(event.extraPlayTime_) +
                    " s";
        return note(line);
    }
    Fini::Result react(const HudEvents::PlayTransitHintVfx& event)
    {
        return note("transit " + std::to_string(event.direction));
    }
    Fini::Result react(const HudEvents::NotifyHintUnavailable&) { return note("unavailable"); }
    Fini::Result react(const FsmEvents::Callbacks::IngameHintUsed&) { return note("used sound"); }
    Fini::Result react(const FsmEvents::Callbacks::IngameHintUseFailed&) { return note("failed sound"); }

private:
    // Leaves each event unhandled, so the probe listens without changing what the game does with
    // it.
    static Fini::Result note(std::string line)
    {
        seen().push_back(std::move(line));
        return Fini::Result::unhandled();
    }
};

const Fini::StateRegistration<HintProbe> hintProbeRegistration;

using Lines = std::vector<std::string>;

// The tests of this suite play on in one running game. SetUp resets the bottle, but a test that
// hides the HUD, travels or changes an object has to put that back itself.
class HintsTest : public LocationPlay::GameSuite
{
protected:
    void SetUp() override
    {
        model().setHintBottleEnabled(true);
        // Both kinds of refill are switched off because the tests compare exact charges, which
        // should change through their own events.
        model().setHintAutoRefill(false);
        model().setForcedHintRefill(false);
        model().setHintProgress(0.0f);
        // An earlier test may have left the section closed, so it is opened again here. The event
        // is posted and needs the step below before the open state can be found.
        Harness::post(game(), HudEvents::ShowHints(true));
        game().step(LocationPlay::frame);
        ASSERT_NE(active<HintsOpen>(game()), nullptr);
        // Done last, so that nothing caused by the setup counts as the test's own.
        HintProbe::seen().clear();
        game().log().clear();
    }

    void TearDown() override { EXPECT_EQ(Harness::errors(game()), ""); }

    static Gamecore::Model& model() { return active<FsmStates::Hud>(game())->getModel(); }
    static Hints& hints() { return *active<Hints>(game()); }
    // The fill shown by the bottle in thousandths: a charge of 0.55 reads 550.
    static std::uint32_t indicator() { return hints().getProgressIndicator()->getState(); }
    template <class E>
    static void process(const E& event)
    {
        // The event is handled before this returns, so a test can check the result on its next
        // line. Harness::post leaves it in the queue for the next step.
        game().root().getFsm().processEvent(event);
    }
    static void goTo(const char* location) { LocationPlay::goToLocation(game(), location); }
    static const Gui::Widget& bottle()
    {
        const Gui::Widget* button = active<FsmStates::Hud>(game())->getGui().getRootWidget().findWidget(
            CrcString(HintsBase::hintButtonName), false);
        EXPECT_NE(button, nullptr);
        return *button;
    }
};

// An increment is held between 0 and 1, and it is dropped whole, not saved for later, while the
// HUD is hidden or disabled. Filling the bottle also ends a forced refill, while a partial fill
// leaves it on.
TEST_F(HintsTest, TheChargeGrowsWithinItsLimitsOnlyWhileTheHudIsShownAndEnabled)
{
    struct Case
    {
        const char* name;
        float start;
        float increment;
        bool hudShown;
        bool hudEnabled;
        float charge;
        bool forcedAfter;
        std::uint32_t indicator;
    };
    // For example, 0.25 + 0.3 gives 0.55 and shows 550. 0.999 + 0.01 would pass 1, so it stops
    // there, shows 1000 and clears the forced refill. 0.2 - 0.5 would fall below 0 and stops at
    // empty.
    const Case cases[] = {
        {"fills up exactly", 0.999f, 0.01f, true, true, 1.0f, false, 1000},
        {"grows", 0.25f, 0.3f, true, true, 0.55f, true, 550},
        // The indicator truncates: a bottle not quite full never shows full.
        {"just short of full", 0.2f, 0.7996f, true, true, 0.9996f, true, 999},
        {"thousandths cut, not rounded", 0.25f, 0.2006f, true, true, 0.4506f, true, 450},
        {"never below empty", 0.2f, -0.5f, true, true, 0.0f, true, 0},
        {"dropped while the HUD hides", 0.5f, 0.25f, false, true, 0.5f, true, 500},
        {"dropped while the HUD is off", 0.5f, 0.25f, true, false, 0.5f, true, 500},
    };
    for (const Case& testCase : cases)
    {
        SCOPED_TRACE(testCase.name);
        model().setHintProgress(testCase.start);
        // Emptying the bottle and filling it to the start value by events brings the indicator
        // along with the model. The dropped rows rely on this: their indicator must still read 500
        // afterwards.
        process(HudEvents::NotifyHintUsed());
        process(HudEvents::IncrementHintProgress(testCase.start));
        // Set after the start charge is in, so that just the increment under test can clear it.
        model().setForcedHintRefill(true);
        // The HUD is disabled or hidden this late because the start charge would otherwise be
        // dropped as well.
        model().setHudEnabled(testCase.hudEnabled);
        if (!testCase.hudShown)
            process(HudEvents::Hide(true));
        process(HudEvents::IncrementHintProgress(testCase.increment));
        // Sums such as 0.25 + 0.3 are not exact in float, so the comparison allows a few units in
        // the last place.
        EXPECT_FLOAT_EQ(model().getHintProgress(), testCase.charge);
        EXPECT_EQ(model().isForcedHintRefill(), testCase.forcedAfter);
        EXPECT_EQ(indicator(), testCase.indicator);
        // Enabled and shown again, or the next row's start charge would not arrive.
        model().setHudEnabled(true);
        process(HudEvents::Show(true));
    }
    // Most rows end with the forced refill still on; the later tests expect it off.
    model().setForcedHintRefill(false);
}

// A hidden HUD drops increments but not the use of a hint: the charge and the indicator both go to
// 0.
TEST_F(HintsTest, AHintUsedEmptiesTheBottleEvenWhileTheHudHides)
{
    process(HudEvents::IncrementHintProgress(1.0f));
    ASSERT_EQ(indicator(), 1000u);
    process(HudEvents::Hide(true));
    // Cleared once the bottle is full and the HUD hidden, so the list holds what the use itself
    // sends.
    HintProbe::seen().clear();
    process(HudEvents::NotifyHintUsed());
    // Gives events posted in answer to the use, such as the one for its sound, a step to arrive.
    game().step(LocationPlay::frame);
    EXPECT_EQ(model().getHintProgress(), 0.0f);
    EXPECT_EQ(indicator(), 0u);
    EXPECT_EQ(HintProbe::seen(), (Lines{"used", "used sound"}));
    // The HUD is shown again for the tests that follow in the same game.
    process(HudEvents::Show(true));
}

// A half-full bottle is turned down at the click: "requested" is missing from the list, so no
// search was started, and the charge stays at 0.5.
TEST_F(HintsTest, AClickOnABottleNotFullFailsAndChangesNothing)
{
    process(HudEvents::IncrementHintProgress(0.5f));
    Harness::click(game(), bottle());
    game().step(LocationPlay::frame);
    EXPECT_EQ(HintProbe::seen(), (Lines{"failed sound"}));
    EXPECT_FLOAT_EQ(model().getHintProgress(), 0.5f);
}

// Clicks belong to the open child state, while the charge is kept up whether the section is open
// or closed.
TEST_F(HintsTest, AClosedBottleTakesNoClicksButKeepsFilling)
{
    process(HudEvents::IncrementHintProgress(1.0f));
    Harness::post(game(), HudEvents::HideHints(true));
    game().step(LocationPlay::frame);
    ASSERT_NE(active<HintsClosed>(game()), nullptr);
    // Emptied first, because a full bottle is held at 1 and an increment on it could not be seen.
    process(HudEvents::NotifyHintUsed());
    process(HudEvents::IncrementHintProgress(0.25f));
    HintProbe::seen().clear();
    Harness::click(game(), bottle());
    game().step(LocationPlay::frame);
    // At a charge of 0.25 an open bottle would have answered with "failed sound", so an empty list
    // shows that the click was not taken at all.
    EXPECT_EQ(HintProbe::seen(), Lines{});
    EXPECT_FLOAT_EQ(model().getHintProgress(), 0.25f);
}

// The rope lying in the yard is the first thing to do there: the effect flies
// to the middle of its picture (64 by 32 at 480, 620), not to the gate.
TEST_F(HintsTest, AFullBottleClickedInTheYardPointsAtTheNextUsefulObjectAndEmpties)
{
    process(HudEvents::IncrementHintProgress(1.0f));
    Harness::click(game(), bottle());
    // The charge reaching 0 marks the hint as used, however many frames the search and the effect
    // need before that.
    ASSERT_TRUE(LocationPlay::stepUntil(game(), [] { return model().getHintProgress() == 0.0f; }));
    game().step(LocationPlay::frame);
    // The middle of the rope's picture is 480 + 64 / 2 = 512 across and 620 + 32 / 2 = 636 down.
    EXPECT_EQ(HintProbe::seen(), (Lines{"requested", "effect at 512,636", "used", "used sound"}));
    // The rope is in the current location, so no target in another one is remembered.
    EXPECT_FALSE(model().getWorldHintTarget());
}

// A drifting round whose searchable rope waits at another point for the
// effect's flight.
struct DriftingRound : Gamecore::DriftingHintTarget
{
    bool isRunningInCurrentLocation() const override { return true; }
    std::optional<std::uint32_t> getSearchableObjectId(const Gamecore::Sections::ExploreObject& object) const override
    {
        // Just the rope takes part in the round, under the id 7; for other objects there is no id.
        return object.getName() == "rope" ? std::optional<std::uint32_t>(7) : std::nullopt;
    }
    bool isSearchableObjectFrozenForHint(std::uint32_t) const override { return false; }
    bool isSearchableObjectVisible(std::uint32_t) const override { return true; }
    std::optional<float> estimateSearchableObjectArrivalToHintZone(std::uint32_t) const override { return 1.0f; }
    // Notes the id and the flight time it was given, then hands back a waiting point that differs
    // from the rope's own place, so the test can tell which of the two the effect flies to.
    Vector2 freezeSearchableObjectForHint(std::uint32_t index, float flightTime, float& extraWait) override
    {
        frozen.push_back(std::to_string(index) + " for " + std::to_string(flightTime));
        // Passed back through the reference: the time that the effect has to last beyond its
        // flight while the object gets to its place.
        extraWait = 1.5f;
        return {100.0f, 50.0f};
    }
    float getHintFlightTime() const override { return 0.75f; }
    float getHintExtraTime() const override { return 0.25f; }

    std::vector<std::string> frozen;
};

TEST_F(HintsTest, AHintOnADriftingSearchableObjectFreezesItAndFliesToWhereItWaits)
{
    FsmStates::LocationStates::ExploreCore* core = active<FsmStates::LocationStates::MainExplore>(game())->getCore();
    ASSERT_NE(core, nullptr);
    DriftingRound round;
    // The core is given the address of a local object, which has to stay alive until the pointer
    // is taken back below.
    core->setDriftingRound(&round);
    process(HudEvents::IncrementHintProgress(1.0f));
    Harness::click(game(), bottle());
    game().step(LocationPlay::frame);
    game().step(LocationPlay::frame);
    // Taken back before any expectation, since the round is destroyed when the test returns.
    core->setDriftingRound(nullptr);
    // The bottle's flight holds the round as its target.
    process(HudEvents::ForceHideAllHintVfx());
    // One entry means that the object was frozen once, for the flight time of 0.75 s;
    // std::to_string writes six decimals.
    EXPECT_EQ(round.frozen, Lines{"7 for 0.750000"});
    // The position is the one the freeze returned. The extra play time is its wait of 1.5 s plus
    // the round's own 0.25 s, together 1.75 s.
    EXPECT_EQ(HintProbe::seen(),
              (Lines{"requested", "effect at 100,50 for searchable 7 in 1.750000 s", "used", "used sound"}));
}

// The workshop's locked cabinet has a hint script of its own: once the desk
// is done it runs in place of the glint, and the hint counts as used.
TEST_F(HintsTest, InTheWorkshopTheLockedCabinetsHintRunsItsScriptInPlaceOfTheGlint)
{
    goTo("workshop");
    // A fatal assertion inside a helper ends the helper alone, so the test has to stop itself if
    // the journey failed.
    ASSERT_FALSE(HasFatalFailure());
    Gamecore::Sections::ExploreObject* cabinet = model().getExploreObjectByPath("workshop.workshop.cabinet");
    ASSERT_NE(cabinet, nullptr);
    ASSERT_EQ(cabinet->getCurrentState()->getName(), "locked");
    Gamecore::Sections::ExploreObject* desk = model().getExploreObjectByPath("workshop.workshop.to_desk");
    ASSERT_NE(desk, nullptr);
    // While the desk is still active the search prefers it to the cabinet, so it is moved on by
    // hand.
    ASSERT_TRUE(desk->gotoState("visible", false));
    game().step(LocationPlay::frame);
    // The journey and the desk's change may have left lines of their own, which must not mix with
    // those of the click.
    HintProbe::seen().clear();
    game().log().clear();

    process(HudEvents::IncrementHintProgress(1.0f));
    Harness::click(game(), bottle());
    ASSERT_TRUE(LocationPlay::stepUntil(game(), [] { return model().getHintProgress() == 0.0f; }));
    game().step(LocationPlay::frame);
    // An "effect" line would stand between "requested" and "used" if the glint had flown as it
    // does for the rope in the yard.
    EXPECT_EQ(HintProbe::seen(), (Lines{"requested", "used", "used sound"})) << "no glint flies";
    EXPECT_TRUE(game().log().contains("SELECTED HINT TARGET: object 'cabinet', state 'locked', type: LOCAL"));
    EXPECT_TRUE(active<FsmStates::LocationStates::BubbleStates::MouseReactive>(game())->isTextShown())
        << "the script asks for the key beside the cursor";
    EXPECT_EQ(Harness::errors(game()), "");

    // Puts the desk back and returns to the yard, where the other tests of the suite expect to
    // start.
    ASSERT_TRUE(desk->gotoState("active", false));
    goTo("yard");
}

// The story played step by step through its scripts: at each step the bottle
// picks the next useful object, and the locked cabinet only when nothing
// else in the workshop waits. The steps change the game, so the suite has a
// game of its own.
class HintsAlongTheStoryTest : public HintsTest
{
protected:
    // Runs a piece of Lua in the game's script context, then steps two frames so that the changed
    // states are in place before the next question.
    static void run(const char* source)
    {
        LocationPlay::gameState(game()).getScriptContext().executeLuaScriptFromString(source);
        game().step(LocationPlay::frame, 2);
    }
    static void enterSection(const char* section)
    {
        // The request is posted, so the section changes during the steps below and not in this
        // call.
        Harness::post(game(), LocationEvents::GotoSection(section, false, false));
        ASSERT_TRUE(LocationPlay::stepUntil(game(), [&] {
            // Both are needed: the model must name the new section, and its explore state must be
            // active to take requests.
            return model().getCurrentSectionName() == section && active<FsmStates::LocationStates::Explore>(game());
        })) << section;
    }
    static void leaveSection()
    {
        Harness::post(game(), LocationEvents::ExitCurrentSection());
        // Back in the location's main section once its explore state is active again.
        ASSERT_TRUE(LocationPlay::stepUntil(
            game(), [&] { return active<FsmStates::LocationStates::MainExplore>(game()) != nullptr; }));
        game().step(LocationPlay::frame, 2);
    }
    // The target the search selected, as its log line names it.
    static std::string askForHint()
    {
        // The cellar fades in, once its enter script has run, before it takes
        // requests; the search sees only the sections loaded by then.
        game().step(LocationPlay::frame, 2);
        // An EXPECT and not an ASSERT, because a fatal assertion can't be used in a function that
        // returns a value.
        EXPECT_TRUE(LocationPlay::stepUntil(game(), [] {
            return active<FsmStates::LocationStates::FadeHidden>(game()) != nullptr &&
                   !Harness::loadingInBackground(game().root());
        }));
        // Cleared right before the request, so that the first marker found below belongs to this
        // search and not to an earlier one.
        game().log().clear();
        // Sent straight to the state machine and not by a click, so the bottle may stay empty
        // throughout the story.
        process(HudEvents::HintRequested());
        game().step(LocationPlay::frame);
        const std::string marker = "SELECTED HINT TARGET: ";
        for (const std::string& line : game().log().lines())
            if (const std::size_t at = line.find(marker); at != std::string::npos)
                return line.substr(at + marker.size());
        // A search that selects nothing turns up as "none" in the failed comparison.
        return "none";
    }
};

// Each step starts from what the earlier ones left behind, so their order matters. LOCAL marks a
// target to be used in the current location, its sections included, and WORLD an object that leads
// towards another location.
TEST_F(HintsAlongTheStoryTest, EachStepPointsAtItsNextUsefulObject)
{
    EXPECT_EQ(askForHint(), "object 'rope', state 'active', type: LOCAL") << "the start";

    // With the rope picked and the gate open, nothing remains to be done in the yard's main
    // section itself.
    run("gotoState('yard.yard.rope', 'picked') gotoState('yard.yard.gate', 'open')");
    EXPECT_EQ(askForHint(), "object 'to_well', state 'active', type: LOCAL") << "the hook waits down the well";

    enterSection("well");
    ASSERT_FALSE(HasFatalFailure());
    // Inside the well's section the hook itself is the target, no longer the way to it.
    EXPECT_EQ(askForHint(), "object 'hook', state 'active', type: LOCAL");

    // The hook is picked before the section is left, or the search would point back at the well.
    run("gotoState('yard.well.hook', 'picked')");
    leaveSection();
    ASSERT_FALSE(HasFatalFailure());
    // The open gate and the path both lead to the workshop: a tie, drawn at random.
    EXPECT_THAT(askForHint(), ::testing::AnyOf("object 'gate', state 'open', type: WORLD",
                                               "object 'to_workshop', state 'active', type: WORLD"))
        << "nothing left in the yard";
    ASSERT_TRUE(model().getWorldHintTarget());
    // The exit is what the hint points at in the yard, while the model remembers what the journey
    // is for: the desk in the workshop.
    EXPECT_EQ(model().getWorldHintTarget()->getObjectPath(), "workshop.workshop.to_desk");

    goTo("workshop");
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(askForHint(), "object 'to_desk', state 'active', type: LOCAL") << "the desk's round before the cabinet";

    // The same change as in the cabinet's own test: with the desk done, the locked cabinet is what
    // remains.
    run("gotoState('workshop.workshop.to_desk', 'visible')");
    EXPECT_EQ(askForHint(), "object 'cabinet', state 'locked', type: LOCAL") << "then the cabinet asks for its key";
    // Opened before the lens is whole, the cabinet is no target: the next shard is.
    run("gotoState('workshop.workshop.cabinet', 'empty')");
    EXPECT_EQ(askForHint(), "object 'to_cellar', state 'active', type: WORLD") << "the empty cabinet";

    goTo("cellar");
    ASSERT_FALSE(HasFatalFailure());
    // Both the pipe and the fusebox are in the cellar; the search has to choose the one that can
    // be used now.
    EXPECT_EQ(askForHint(), "object 'to_fusebox', state 'active', type: LOCAL") << "not the dripping pipe";

    goTo("attic");
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(askForHint(), "object 'beam', state 'holding', type: LOCAL");
    // The script sets both objects by hand: the beam is finished with, and the shard lies ready to
    // be taken.
    run("gotoState('attic.attic.beam', 'empty') gotoState('attic.attic.shard', 'lying')");
    EXPECT_EQ(askForHint(), "object 'shard', state 'lying', type: LOCAL");
    run("gotoState('attic.attic.shard', 'taken')");
    EXPECT_EQ(askForHint(), "object 'to_safe', state 'active', type: LOCAL");
    // Nothing useful is left in the attic after the safe, so the next answer is an exit of type
    // WORLD.
    run("gotoState('attic.attic.to_safe', 'visible')");
    EXPECT_EQ(askForHint(), "object 'to_workshop', state 'active', type: WORLD")
        << "the way on leads through the workshop";
}
}
