// The script functions for the HUD's switches, the item at the cursor, the
// scripted puzzle, cutscenes, the tutorial, hints, the survey screen and the
// end of the game, run as object scripts in the real game: what they post and
// when, what they change in the model, and what the states they feed do then.
#include "game/src/fsm/cutscene/cutscene_events.h"
#include "game/src/fsm/cutscene/cutscene_opened.h"
#include "game/src/fsm/fsm_events.h"
#include "game/src/fsm/fsm_game_script_context.h"
#include "game/src/fsm/game_events.h"
#include "game/src/fsm/gameplay_events.h"
#include "game/src/fsm/hud/hud_base.h"
#include "game/src/fsm/hud/hud_events.h"
#include "game/src/fsm/hud/puzzle_base.h"
#include "game/src/fsm/hud/puzzle_open_base.h"
#include "game/src/fsm/location/location_events.h"
#include "game/src/fsm/survey_open.h"
#include "game/src/fsm/tests/script_game.h"
#include "game/src/fsm/tutorial/tutorial_opened_info.h"
#include "game/src/fsm/tutorial/tutorial_opened_object.h"
#include "game/src/spec/hud/hud.h"
#include "game/src/spec/hud/puzzle.h"
#include "game/src/spec/menu/menu_credits.h"
#include "game/src/spec/root.h"

#include "engine/internals/engine/gui/progress_indicator.h"
#include "fini/state_registration.h"
#include "game/src/gamecore/cutscene.h"
#include "game/src/gamecore/explore_object.h"
#include "game/src/gamecore/inventory.h"
#include "game/src/gamecore/journal_base.h"
#include "game/src/gamecore/model.h"
#include "game/src/gamecore/section.h"
#include "game/src/gamecore/tutorial.h"
#include "game/src/gamecore/variable_val.h"
#include "engine/internals/logger/global_config.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace ScriptFlowTests
{
using Gamecore::Sections::ExploreObject;
using ScriptTesting::Results;
using ScriptTesting::ScriptGame;
using Lines = std::vector<std::string>;

// In a region of the root after every other: notes the events the functions
// post or process, after the game's states saw them.
class FlowProbe : public Fini::DefaultState<FsmStates::Root, FlowProbe, FsmStates::RootBase::regionCount + 1>
{
public:
    // One list for every game in the process. It survives from one case to the next, so a test has
    // to clear it before the part it wants to judge.
    static Lines& seen()
    {
        static Lines lines;
        return lines;
    }

    // Only the events listed here reach react(). An event added to the list also needs a
    // describe() overload, or react() does not compile for it.
    static void declare(Fini::StateDesc& desc)
    {
        Fini::addReactions<FlowProbe, HudEvents::Show, HudEvents::Hide, HudEvents::ShowInventory,
                           HudEvents::HideInventory, HudEvents::ShowJournal, HudEvents::HideJournal,
                           HudEvents::ShowHints, HudEvents::HideHints, HudEvents::ShowPuzzle, HudEvents::HidePuzzle,
                           HudEvents::UpdateSkipPuzzleProgress, FsmEvents::Callbacks::HudInventoryEnabled,
                           FsmEvents::Callbacks::HudJournalEnabled, FsmEvents::Callbacks::HudHintsEnabled,
                           FsmEvents::CursorItemVisible, GameEvents::StartCutscene, CutsceneEvents::FinishCutscene,
                           CutsceneEvents::MoveToNextSubtitles, GameplayEvents::RefreshTutorial,
                           GameplayEvents::ForceCloseTutorial, FsmEvents::OpenSurveyScreen, GameEvents::EndGame>(desc);
    }

    // One body serves every listed event, with describe() chosen by the event's type. Returning
    // unhandled means the probe only listens and never claims an event.
    template <class E>
    Fini::Result react(const E& event)
    {
        seen().push_back(describe(event));
        return Fini::Result::unhandled();
    }

private:
    // Writes a switch as 1 or 0 after the name, so an immediate HUD show reads "Show 1" and a
    // gradual one "Show 0". The expected lists in the tests use the same form.
    static std::string flag(const char* name, bool value) { return std::string(name) + (value ? " 1" : " 0"); }
    static std::string describe(const HudEvents::Show& e) { return flag("Show", e.immediate); }
    static std::string describe(const HudEvents::Hide& e) { return flag("Hide", e.immediate); }
    static std::string describe(const HudEvents::ShowInventory& e) { return flag("ShowInventory", e.immediate); }
    static std::string describe(const HudEvents::HideInventory& e) { return flag("HideInventory", e.immediate); }
    static std::string describe(const HudEvents::ShowJournal& e) { return flag("ShowJournal", e.immediate); }
    static std::string describe(const HudEvents::HideJournal& e) { return flag("HideJournal", e.immediate); }
    static std::string describe(const HudEvents::ShowHints& e) { return flag("ShowHints", e.immediate); }
    static std::string describe(const HudEvents::HideHints& e) { return flag("HideHints", e.immediate); }
    static std::string describe(const HudEvents::ShowPuzzle& e) { return flag("ShowPuzzle", e.immediate); }
    static std::string describe(const HudEvents::HidePuzzle& e) { return flag("HidePuzzle", e.immediate); }
    // A stream prints 0.5 as "0.5" and 0 as "0", which is how the expected lines are written;
    // std::to_string would pad both with zeros.
    static std::string describe(const HudEvents::UpdateSkipPuzzleProgress& e)
    {
        std::ostringstream line;
        line << "UpdateSkipPuzzleProgress " << e.progress;
        return line.str();
    }
    static std::string describe(const FsmEvents::Callbacks::HudInventoryEnabled&) { return "HudInventoryEnabled"; }
    static std::string describe(const FsmEvents::Callbacks::HudJournalEnabled&) { return "HudJournalEnabled"; }
    static std::string describe(const FsmEvents::Callbacks::HudHintsEnabled&) { return "HudHintsEnabled"; }
    static std::string describe(const FsmEvents::CursorItemVisible& e) { return flag("CursorItemVisible", e.visible); }
    static std::string describe(const GameEvents::StartCutscene& e) { return "StartCutscene " + e.name; }
    static std::string describe(const CutsceneEvents::FinishCutscene& e)
    {
        return flag("FinishCutscene", e.runSkipScript);
    }
    static std::string describe(const CutsceneEvents::MoveToNextSubtitles&) { return "MoveToNextSubtitles"; }
    static std::string describe(const GameplayEvents::RefreshTutorial&) { return "RefreshTutorial"; }
    static std::string describe(const GameplayEvents::ForceCloseTutorial&) { return "ForceCloseTutorial"; }
    static std::string describe(const FsmEvents::OpenSurveyScreen&) { return "OpenSurveyScreen"; }
    static std::string describe(const GameEvents::EndGame&) { return "EndGame"; }
};
// Constructed during static initialisation, so the probe is registered before any test starts a
// game.
const Fini::StateRegistration<FlowProbe> flowProbeRegistration;

// One game for the suite, in the yard with nothing pending before each case.
class FlowFunctionsTest : public testing::Test
{
protected:
    // Starting a game is costly, so the cases share one. Whatever a case changes in the model
    // stays changed for the next, and each has to set or restore what it relies on.
    static void SetUpTestSuite() { world_ = std::make_unique<ScriptGame>(); }
    // Ends the shared game with its suite, before the suites further down start games of their
    // own.
    static void TearDownTestSuite() { world_.reset(); }

    // Settling comes first because the steps it takes may themselves post events or log; clearing
    // afterwards leaves both records empty. Tests with a table call this again for each row.
    void SetUp() override
    {
        ASSERT_TRUE(world_->game().settleIn("yard"));
        FlowProbe::seen().clear();
        log().clear();
    }

    static Results run(const std::string& source) { return world_->run(source); }
    // Runs source as the gate's script, then check while its dispatch still runs.
    static void runThenCheck(const std::string& source, const std::function<void()>& check)
    {
        // Source and check share one dispatch, so the check sees what the call itself changed
        // before the posted events have been acted on.
        world_->game().inDispatch([&] {
            ScriptTesting::runAs(world_->context(), ScriptGame::gateScript, &world_->gate(), source);
            check();
        });
    }
    static Lines posted() { return FlowProbe::seen(); }
    static Gamecore::Model& model() { return world_->game().model(); }
    static LogCapture& log() { return world_->game().harness().log(); }
    static Lines errors(const Lines& expected = {}) { return world_->errors(expected); }
    // A script that failed yields exactly one result, a text beginning with "error: ".
    static bool isError(const Results& results) { return results.size() == 1 && results[0].rfind("error: ", 0) == 0; }

    static std::unique_ptr<ScriptGame> world_;
};

std::unique_ptr<ScriptGame> FlowFunctionsTest::world_;

TEST_F(FlowFunctionsTest, HudSwitchesPostOnlyWhenTheyChange)
{
    // Every switch starts from a known side.
    model().setHudEnabled(true);
    model().getInventory().setEnabled(true);
    model().getJournal().setEnabled(true);
    model().setHintBottleEnabled(true);
    struct Case
    {
        const char* source;
        Lines posted;
    };
    // The rows run in order on one model and build on each other: the second leaves the inventory
    // off, and the third needs it off for its first call to count as a change. Repeated calls post
    // nothing. Enabling posts the callback first and the show event after it, while disabling
    // posts only the hide event.
    const Case cases[] = {
        {"enableHud(true) enableInventory() enableJournal() enableHintBottle()", {}},
        {"disableInventory() disableInventory()", {"HideInventory 0"}},
        {"enableInventory() enableInventory()", {"HudInventoryEnabled", "ShowInventory 0"}},
        {"disableInventory() enableInventory()", {"HideInventory 0", "HudInventoryEnabled", "ShowInventory 0"}},
        {"disableJournal() enableJournal() enableJournal()", {"HideJournal 0", "HudJournalEnabled", "ShowJournal 0"}},
        {"disableHintBottle() disableHintBottle() enableHintBottle()",
         {"HideHints 0", "HudHintsEnabled", "ShowHints 0"}},
        {"disableHud(true) disableHud(true) enableHud(true)", {"Hide 1", "Show 1"}},
        // Without immediate only the switch changes; the HUD follows it itself.
        {"disableHud(false) enableHud(false)", {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.source);
        // Empties the events and the log for this row; the model's switches stay as the row before
        // left them.
        SetUp();
        // The switches return nothing to the script, not even a nil.
        EXPECT_EQ(run(c.source), Results{});
        EXPECT_EQ(posted(), c.posted);
    }
    // The last row for each switch ends with it on, so the model must agree once all rows are
    // through.
    EXPECT_TRUE(model().isHudEnabled());
    EXPECT_TRUE(model().getInventory().isEnabled());
    EXPECT_TRUE(model().getJournal().isEnabled());
    EXPECT_TRUE(model().isHintBottleEnabled());
    EXPECT_EQ(errors(), Lines{});

    // The binding takes exactly the listed types.
    for (const char* source : {"enableHud()", "disableHud(1)", "enableInventory(true)", "setCursorItemVisible('x')"})
        EXPECT_TRUE(isError(run(source))) << source;
}

TEST_F(FlowFunctionsTest, AHudHiddenByItsSwitchStaysHiddenUntilTheNextShow)
{
    // The lookup returns the state as its base type. The cast gives null both when the HUD is not
    // active and when it is of another type, and the assertion below stops the test in either
    // case.
    const auto* hud = dynamic_cast<const FsmStates::HudBase*>(
        world_->game().harness().root().getFsm().findActiveState(&FsmStates::Hud::getStateDescriptor()));
    ASSERT_NE(hud, nullptr);
    ASSERT_TRUE(hud->isShown());
    // With false no Hide event is posted, so the only trace is the changed switch, and the HUD has
    // to find that out while the game steps.
    run("disableHud(false)");
    EXPECT_FALSE(model().isHudEnabled());
    world_->game().step(2);
    EXPECT_FALSE(hud->isShown()) << "the HUD hides itself once it notices the switch";

    run("enableHud(false)");
    // Two steps were enough for the HUD to hide, so five without a change show that it is not
    // merely late.
    world_->game().step(5);
    EXPECT_TRUE(model().isHudEnabled());
    EXPECT_FALSE(hud->isShown()) << "the switch alone does not bring it back";

    // The switch is already on at this point, and enabling it again would post nothing. Turning it
    // off first makes the second call a real change, which posts the Show event that brings the
    // HUD back.
    run("disableHud(false) enableHud(true)");
    world_->game().step(2);
    EXPECT_TRUE(hud->isShown());
    EXPECT_EQ(errors(), Lines{});
}

TEST_F(FlowFunctionsTest, TheItemAtTheCursorAndTheAutoAdvanceOptionAreAskedOfTheRightPlaces)
{
    run("setCursorItemVisible(false) setCursorItemVisible(true)");
    EXPECT_EQ(posted(), (Lines{"CursorItemVisible 0", "CursorItemVisible 1"}));
    // The expected answer is taken from the root instead of being fixed, so the test holds
    // whatever the settings say.
    const bool autoAdvance = world_->game().harness().root().isTextAutoAdvanceEnabled();
    EXPECT_EQ(run("return isTextAutoAdvanceEnabled()"), Results{autoAdvance ? "true" : "false"});
}

TEST_F(FlowFunctionsTest, IsInMinigameAnswersOnlyInsideTheNamedMiniGame)
{
    EXPECT_EQ(run("return isInMinigame('simple_safe')"), Results{"false"}) << "the yard hosts none";
    // A table is no valid name: the script gets no result at all, not false, and the error is
    // logged.
    EXPECT_EQ(run("return isInMinigame({})"), Results{});
    EXPECT_EQ(errors({"called with invalid arguments"}), Lines{"called with invalid arguments"});

    log().clear();
    LocationTesting::LocationGame& game = world_->game();
    game.post(LocationEvents::GotoLocation("attic", true, true));
    ASSERT_TRUE(game.settleIn("attic"));
    // The safe is a section of the attic, so the location has to be settled before the section is
    // asked for.
    game.post(LocationEvents::GotoSection("safe", false, false));
    ASSERT_TRUE(game.settleIn("safe"));
    Results inSafe;
    game.inDispatch([&] {
        // Runs under the path of the mini-game's own script and with no object. Only the
        // mini-game's name is answered with true: "safe" is the section's name, and the number 18
        // matches nothing but is not an error either.
        inSafe = ScriptTesting::runAs(world_->context(), "/minigames/pz18_simple_safe/on_help.lua", nullptr,
                                      "return isInMinigame('simple_safe'), isInMinigame('safe'), isInMinigame(18)");
    });
    EXPECT_EQ(inSafe, (Results{"true", "false", "false"}));
    EXPECT_EQ(errors(), Lines{});

    // The game is shared, and SetUp() expects it to settle in the yard, so the test has to lead it
    // back.
    game.post(LocationEvents::GotoLocation("yard", true, true));
    ASSERT_TRUE(game.settleIn("yard"));
}

TEST_F(FlowFunctionsTest, AScriptedPuzzleStartsFromTheProgressAScriptSaved)
{
    const std::string gatePath = world_->gate().getFullPath();
    struct Case
    {
        const char* source;
        Lines posted;
        Lines errors;
        // The variable afterwards, as Lua reads it.
        Results progress;
    };
    // A valid start opens the panel and then sends it the saved progress; with nothing saved it
    // begins at 0 and writes that 0 to the variable. The rejected starts post nothing and leave
    // the variable as it was, so '0.25' stays and nil stays nil. The quotes show a value still
    // held as text.
    const Case cases[] = {
        {"global.lever = nil startScriptPuzzle('gate', 'lever', 4)",
         {"ShowPuzzle 0", "UpdateSkipPuzzleProgress 0"},
         {},
         {"0"}},
        // Scripts store numbers as text: a saved half counts as a half.
        {"global.lever = 0.5 startScriptPuzzle('gate', 'lever', 4)",
         {"ShowPuzzle 0", "UpdateSkipPuzzleProgress 0.5"},
         {},
         {"'0.5'"}},
        {"global.lever = 0.25 startScriptPuzzle('gate', 'lever', 0)",
         {},
         {"Invalid fill time 0.000000 (must be > 0)"},
         {"'0.25'"}},
        {"global.lever = nil startScriptPuzzle('gate', 'lever', -1)",
         {},
         {"Invalid fill time -1.000000 (must be > 0)"},
         {"nil"}},
        {"global.lever = nil startScriptPuzzle('no_such_object', 'lever', 4)",
         {},
         {"Can't find object \"no_such_object\""},
         {"nil"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.source);
        SetUp();
        // Ends what the row before started, so the check for a callback object below speaks of
        // this row alone.
        model().endScriptedPuzzle();
        EXPECT_EQ(run(c.source), Results{});
        EXPECT_EQ(posted(), c.posted);
        EXPECT_EQ(errors(c.errors), c.errors);
        EXPECT_EQ(run("return global.lever"), c.progress);
        // The model holds a callback object exactly when the start went through, which here is
        // when events were posted.
        EXPECT_EQ(model().getScriptedPuzzleCallbackObject().has_value(), !c.posted.empty());
    }
    SetUp();
    model().endScriptedPuzzle();
    run("startScriptPuzzle('gate', 'lever', 4)");
    EXPECT_EQ(model().getScriptedPuzzleCallbackObject(), gatePath);
    EXPECT_EQ(model().getScriptedPuzzleProgressVarName(), "lever");
    // The last argument is the time a full puzzle takes, and the model keeps its inverse: 1 / 4 =
    // 0.25.
    EXPECT_FLOAT_EQ(model().getScriptedPuzzleProgressFillSpeed(), 0.25f);
    model().endScriptedPuzzle();
}

TEST_F(FlowFunctionsTest, TheLocationFillsTheScriptedPuzzleAndThePanelShowsItUntilItsObjectEndsIt)
{
    model().endScriptedPuzzle();
    // Starts half full with a fill time of 2, so a few steps add visibly to the 0.5 without
    // completing the puzzle.
    run("global.lever = 0.5 startScriptPuzzle('gate', 'lever', 2)");
    world_->game().step(3);
    const auto* panel = dynamic_cast<const FsmStates::HudStates::PuzzleBase*>(
        world_->game().harness().root().getFsm().findActiveState(&FsmStates::HudStates::Puzzle::getStateDescriptor()));
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(panel->getSkipProgress(), nullptr);
    // Read before the next script runs, so it is the value the panel showed after those three
    // steps.
    const std::uint32_t shown = panel->getSkipProgress()->getState();
    const Results grown = run("return global.lever");
    // The text is parsed next, so a result must be there. stof also needs it unquoted, which a
    // number written by the game is; a value stored by a script would read back as '0.5' with its
    // quotes.
    ASSERT_EQ(grown.size(), 1u);
    EXPECT_GT(std::stof(grown[0]), 0.5f) << "the location grows the saved half, not a fresh 0";
    // The indicator counts in units of progressScale, so half of the scale is the least it may
    // show for a puzzle that began at 0.5.
    EXPECT_GE(shown, 0.5f * FsmStates::HudStates::PuzzleOpenBase::progressScale);

    // Another object cannot end it; its own object can, and the progress stays.
    FlowProbe::seen().clear();
    run("endScriptPuzzle('to_well')");
    EXPECT_TRUE(model().getScriptedPuzzleCallbackObject());
    EXPECT_EQ(posted(), Lines{});
    // Switched on directly in the model, which posts nothing, so that the ShowInventory expected
    // below can only come from the end of the puzzle.
    model().getInventory().setEnabled(true);
    run("endScriptPuzzle('gate')");
    EXPECT_FALSE(model().getScriptedPuzzleCallbackObject());
    EXPECT_EQ(posted(), (Lines{"HidePuzzle 0", "ShowInventory 0"})) << "the bar comes back in the panel's place";
    model().getInventory().setEnabled(false);
    // Taken after the puzzle ended and compared again three steps later: an equal text means that
    // the location has stopped adding to the variable.
    const Results kept = run("return global.lever");
    world_->game().step(3);
    EXPECT_EQ(run("return global.lever"), kept) << "nothing fills a puzzle that ended";
    EXPECT_EQ(errors(), Lines{});
}

TEST_F(FlowFunctionsTest, CutscenesStartAtOnceOnlyWhenAsked)
{
    const Gamecore::Cutscene& cutscene = model().getCutscene();
    struct Case
    {
        const char* source;
        // The name the model holds while the call's dispatch still runs. It is empty where the
        // start is only posted.
        std::optional<std::string> recordedDuringTheCall;
        std::string posted;
    };
    // A bare file name is taken relative to the folder of the running script, so "intro.xml"
    // called from the gate becomes "/scenes/yard/intro.xml"; a path with a leading slash is kept.
    // Leaving out the second argument does the same as false.
    const Case cases[] = {
        {"startCutscene('intro.xml')", std::nullopt, "StartCutscene /scenes/yard/intro.xml"},
        {"startCutscene('intro.xml', false)", std::nullopt, "StartCutscene /scenes/yard/intro.xml"},
        {"startCutscene('/cutscenes/intro.xml', true)", "/cutscenes/intro.xml", "StartCutscene /cutscenes/intro.xml"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.source);
        SetUp();
        std::optional<std::string> recorded;
        // The record is taken back before the cutscene region reads it.
        runThenCheck(c.source, [&] {
            // The name is copied before the reset on the next line clears it.
            recorded = cutscene.getName();
            model().getCutscene().reset();
        });
        EXPECT_EQ(recorded, c.recordedDuringTheCall);
        ASSERT_FALSE(posted().empty());
        // Only the first event is compared, as others may follow from it.
        EXPECT_EQ(posted().front(), c.posted);
    }
    SetUp();
    run("finishCutscene(true) finishCutscene(false) moveToNextCutsceneSubtitles()");
    EXPECT_EQ(posted(), (Lines{"FinishCutscene 1", "FinishCutscene 0", "MoveToNextSubtitles"}));
    // Each of the two calls is logged under the path of the script that made it, which lets a log
    // reader trace who ended a cutscene.
    EXPECT_EQ(log().count("/scenes/yard/gate.lua: FsmStates::GameScriptContext::finishCutscene()"), 2u);
    EXPECT_EQ(run("return getCutsceneSubtitlesIndex(), getNumCutsceneSubtitles()"), (Results{"0", "0"}))
        << "no cutscene answers outside one";
    // The name is required and must be a text, and finishCutscene() has no default for its flag;
    // the binding refuses both calls.
    EXPECT_TRUE(isError(run("startCutscene(true)")));
    EXPECT_TRUE(isError(run("finishCutscene()")));

    // An open cutscene answers at once, during the call.
    LocationTesting::LocationGame& game = world_->game();
    run("startCutscene('/cutscenes/intro.xml', true)");
    ASSERT_TRUE(game.stepUntil([&] { return game.isActive<FsmStates::CutsceneOpened>(); }, 20));
    EXPECT_EQ(run("return getCutsceneSubtitlesIndex(), getNumCutsceneSubtitles()"), (Results{"0", "4"}));
    // The index is read in the same script as the move and is still 0, because the event waits
    // until the script is done. The next script then reads 1.
    EXPECT_EQ(run("moveToNextCutsceneSubtitles() return getCutsceneSubtitlesIndex()"), Results{"0"})
        << "the move is posted";
    EXPECT_EQ(run("return getCutsceneSubtitlesIndex()"), Results{"1"});
    run("finishCutscene(false)");
    EXPECT_TRUE(game.stepUntil([&] { return !game.isActive<FsmStates::CutsceneOpened>(); }, 20));
    EXPECT_FALSE(model().getCutscene().getName());
    game.step(2);
}

TEST_F(FlowFunctionsTest, TutorialStepsAreStoredAsAskedAndOpenTheirPopups)
{
    model().getTutorial().resetActive();
    struct Case
    {
        const char* source;
        Gamecore::Tutorial::Active step;
    };
    // Builds the expected step. An empty script stands for no close script, and the two flags say
    // which HUD button may be used while the step is shown.
    const auto step = [](std::int32_t kind, std::uint32_t x, std::uint32_t y, const char* text,
                         std::optional<std::string> script, bool journal, bool hint) {
        Gamecore::Tutorial::Active active;
        active.kind_ = kind;
        active.x_ = x;
        active.y_ = y;
        active.textId_ = CrcString(text);
        active.closeScript_ = std::move(script);
        active.journalButtonAllowed_ = journal;
        active.hintButtonAllowed_ = hint;
        return active;
    };
    using Kind = Gamecore::Tutorial::Active;
    // Coordinates lose their fraction: 10.9 becomes 10, 3.7 becomes 3 and 700.5 becomes 700. An
    // empty close script is stored as none, "close.lua" is resolved against the gate's folder, and
    // an absolute path keeps its "#f" part. Only the journal and hint bottle variants allow a
    // button, each its own.
    const Case cases[] = {
        {"showInfoTutorial(10.9, 3.7, 'tutorial/gate', '')",
         step(Kind::Information, 10, 3, "tutorial/gate", {}, false, false)},
        {"showInfoJournalTutorial(512, 700, 'tutorial/hint_bottle', 'close.lua')",
         step(Kind::Information, 512, 700, "tutorial/hint_bottle", "/scenes/yard/close.lua", true, false)},
        {"showInfoHintBottleTutorial(900, 720, 'tutorial/gate', '/scripts/close.lua#f')",
         step(Kind::Information, 900, 720, "tutorial/gate", "/scripts/close.lua#f", false, true)},
        {"showObjectTutorial('gate', 700.5, 330, 'tutorial/gate')",
         step(Kind::Object, 700, 330, "tutorial/gate", {}, false, false)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.source);
        // The pop-up of the step before closes first: a new step waits for it.
        run("closeTutorial()");
        world_->game().step(2);
        // Comes after the closing on purpose: closing posts events too, and they would mix with
        // those of the step under test.
        SetUp();
        EXPECT_EQ(run(c.source), Results{});
        // A reference into the model, not a copy, so it has to be read before the step is closed.
        const std::optional<Gamecore::Tutorial::Active>& active = model().getTutorial().getActive();
        ASSERT_TRUE(active);
        // Compared field by field, so a failure names the field that is wrong.
        EXPECT_EQ(active->kind_, c.step.kind_);
        EXPECT_EQ(active->x_, c.step.x_);
        EXPECT_EQ(active->y_, c.step.y_);
        EXPECT_EQ(active->textId_, c.step.textId_);
        EXPECT_EQ(active->closeScript_, c.step.closeScript_);
        EXPECT_EQ(active->journalButtonAllowed_, c.step.journalButtonAllowed_);
        EXPECT_EQ(active->hintButtonAllowed_, c.step.hintButtonAllowed_);
        EXPECT_FALSE(active->anchor_);
        EXPECT_FALSE(active->arrowHidden_);
        EXPECT_EQ(posted(), Lines{"RefreshTutorial"});
    }
    // The last row was the object tutorial, so the model still names the gate as the object it
    // points at.
    EXPECT_EQ(model().getTutorialObject(), world_->gate().getFullPath());
    world_->game().step(2);
    EXPECT_TRUE(world_->game().isActive<FsmStates::TutorialOpenedObject>()) << "the step reaches its pop-up";

    run("closeTutorial()");
    world_->game().step(2);
    EXPECT_FALSE(world_->game().isActive<FsmStates::TutorialOpenedObject>());
    EXPECT_FALSE(model().getTutorial().getActive());
    // Closing clears the object along with the step; otherwise the model would go on naming the
    // gate.
    EXPECT_FALSE(model().getTutorialObject());

    run("showInfoTutorial(100, 100, 'tutorial/gate', '')");
    world_->game().step(2);
    EXPECT_TRUE(world_->game().isActive<FsmStates::TutorialOpenedInfo>());
    FlowProbe::seen().clear();
    run("closeTutorial()");
    // The assertion protects front(), which must not be called on an empty list.
    ASSERT_FALSE(posted().empty());
    EXPECT_EQ(posted().front(), "ForceCloseTutorial");
    world_->game().step(2);
    EXPECT_FALSE(world_->game().isActive<FsmStates::TutorialOpenedInfo>());
    EXPECT_EQ(errors(), Lines{});
}

TEST_F(FlowFunctionsTest, TutorialsTheUserDisabledShowNothing)
{
    model().getTutorial().resetActive();
    run("setTutorialEnabled(false)");
    EXPECT_FALSE(model().getTutorial().isEnabled());
    EXPECT_FALSE(model().getJournal().getTutorial().isEnabled()) << "both copies follow";
    EXPECT_EQ(run("return isTutorialEnabled()"), Results{"false"});
    // The last call names an object that does not exist. With tutorials off it must be skipped
    // like the others, without an error, since the switch is asked before the object is looked up.
    for (const char* source : {"showInfoTutorial(1, 2, 't', '')", "showInfoJournalTutorial(1, 2, 't', '')",
                               "showInfoHintBottleTutorial(1, 2, 't', '')", "showObjectTutorial('nothing', 1, 2, 't')"})
    {
        SCOPED_TRACE(source);
        SetUp();
        EXPECT_EQ(run(source), Results{});
        EXPECT_FALSE(model().getTutorial().getActive());
        EXPECT_EQ(posted(), Lines{});
        EXPECT_EQ(log().count("skipping tutorial (tutorials are disabled by user)"), 1u);
        EXPECT_EQ(errors(), Lines{}) << "the object is not even looked for";
    }
    run("setTutorialEnabled(true)");
    EXPECT_EQ(run("return isTutorialEnabled()"), Results{"true"});
    // The same call with tutorials on again does look for the object and reports that it is not
    // there.
    run("showObjectTutorial('nothing', 1, 2, 't')");
    EXPECT_FALSE(model().getTutorial().getActive());
    EXPECT_EQ(errors({"Can't find object \"nothing\""}), Lines{"Can't find object \"nothing\""});

    // The two copies disagree: the check fails and the model's answers.
    log().clear();
    // Changed in one copy only, past the script function, which would set both.
    model().getJournal().getTutorial().setEnabled(false);
    EXPECT_EQ(run("return isTutorialEnabled()"), Results{"true"});
    // The check is found by the text of its condition, so rewording that condition in the code
    // means changing it here too.
    EXPECT_TRUE(log().hasFailedCheck(
        "game_.getModel().getTutorial().isEnabled() == game_.getModel().getJournal().getTutorial().isEnabled()"));
    // Makes the copies agree again, as the later cases share this game.
    model().getJournal().getTutorial().setEnabled(true);
}

TEST_F(FlowFunctionsTest, TheHintRefillSwitchesAndAForcedRefillOfAFullBottle)
{
    // The bottle's charge belongs to the shared game, so it is kept here and put back at the end.
    const float charge = model().getHintProgress();
    model().setForcedHintRefill(false);
    run("enableHintAutoRefill()");
    EXPECT_TRUE(model().isHintAutoRefill());
    run("disableHintAutoRefill()");
    EXPECT_FALSE(model().isHintAutoRefill());

    // 1 is a full bottle, for which the request is dropped; at 0.25 the same call is accepted.
    model().setHintProgress(1.0f);
    run("forceRefillHint()");
    EXPECT_FALSE(model().isForcedHintRefill()) << "a full bottle needs no refill";
    model().setHintProgress(0.25f);
    run("forceRefillHint()");
    EXPECT_TRUE(model().isForcedHintRefill());
    model().setForcedHintRefill(false);
    model().setHintProgress(charge);
    // The hint functions change the model alone, so the probe must have seen no event.
    EXPECT_EQ(posted(), Lines{});
    EXPECT_EQ(errors(), Lines{});
}

TEST_F(FlowFunctionsTest, TheSurveyScreenOpensOnlyInTheSurveyEdition)
{
    run("openSurveyScreen()");
    EXPECT_EQ(posted(), Lines{}) << "the sample data is the original edition";
    EXPECT_EQ(errors(), Lines{});
}

// The survey edition counts with the developer switch only; the switch is
// cleared around the call where the edition's own player is wanted.
TEST(SurveyEditionFunctions, TheScreenOpensAndOnlyTheDevelopersKeepTheirSave)
{
    for (const bool developer : {true, false})
    {
        SCOPED_TRACE(developer ? "developer" : "player");
        // Each pass starts a game of its own, since the edition is read from the configuration and
        // the call may cost the game its save.
        ScriptGame world(true, [](const LocationTesting::DataCopy& data) {
            data.replace("config.xml", "<edition type=\"original\"/>", "<edition type=\"survey\"/>");
        });
        // There must be a save to lose: without one, the check for the player after the call would
        // pass for no reason.
        world.game().game().saveGame();
        ASSERT_TRUE(world.game().game().isLoadGamePossible());
        // The list is shared by all games of the process, so what this game's start added has to
        // go.
        FlowProbe::seen().clear();
        // Held at the wanted value for the call only and set back to true right after it, because
        // the edition depends on the switch.
        GlobalConfig::instance().devMode_ = developer;
        world.run("openSurveyScreen()");
        GlobalConfig::instance().devMode_ = true;
        EXPECT_EQ(FlowProbe::seen(), Lines{"OpenSurveyScreen"});
        // The developer keeps the save, while the player's is gone once the survey screen has been
        // asked for.
        EXPECT_EQ(world.game().game().isLoadGamePossible(), developer);
        world.game().step(2);
        EXPECT_TRUE(world.game().isActive<FsmStates::SurveyOpen>());
        world.game().game().saveGame();
        EXPECT_EQ(world.game().game().isLoadGamePossible(), developer) << "the player's game saves nothing more";
    }
}

TEST(EndGameFunction, EndsTheGameIntoTheCredits)
{
    ScriptGame world;
    // The start of the game may have posted events as well; only those of endGame() are to be
    // compared.
    FlowProbe::seen().clear();
    world.run("endGame()");
    // The credits open at once and hide the ended game's HUD.
    EXPECT_EQ(FlowProbe::seen(), (Lines{"EndGame", "Hide 1"}));
    EXPECT_TRUE(world.game().game().isEndGame());
    EXPECT_TRUE(world.game().game().isGameCompleted());
    // A completed game leaves nothing to continue, so its save no longer counts as loadable.
    EXPECT_FALSE(world.game().game().isLoadGamePossible());
    using FsmStates::MenuStates::ActiveStates::Credits;
    EXPECT_TRUE(world.game().stepUntil([&] { return world.game().isActive<Credits>(); }));
}
}
