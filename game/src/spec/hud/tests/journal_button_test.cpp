// The product's journal button in the running game over the sample yard,
// stepped with a fixed time step: the queued goals it hands to the banner,
// the new-goal effect and its hold during a cutscene, the story note's
// gating and the glow of unread news.
#include "game/src/fsm/fsm_game_script_context.h"
#include "game/src/fsm/game_events.h"
#include "game/src/fsm/gameplay_events.h"
#include "game/src/fsm/hud/journal_open.h"
#include "game/src/fsm/location/location_events.h"
#include "game/src/fsm/location/tests/location_play.h"
#include "game/src/fx/particles_start_stop.h"
#include "game/src/spec/gamecore/spec_model.h"
#include "game/src/spec/hud/journal.h"
#include "game/src/spec/journal/gamecore/journal.h"
#include "game/src/spec/root.h"
#include "game/src/spec/spec_fsm_config.h"

#include "engine/internals/engine/gui/gui_manager.h"
#include "engine/internals/engine/gui/widget.h"
#include "engine/internals/engine/scene_object2d.h"
#include "fini/reaction.h"
#include "fini/state_registration.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace JournalButtonTesting
{
using namespace FsmStates::HudStates;
using LocationPlay::active;
using Lines = std::vector<std::string>;

// Beside the gameplay's regions: the goals handed to the banner; it answers
// whether a reactive text shows as the test sets it.
class GoalProbe : public Fini::DefaultState<FsmStates::Gameplay, GoalProbe, FsmStates::Gameplay::regionCount + 4>
{
public:
    // The list is a function-local static, so a test reads it without having to reach the state
    // object. It also outlives each test, which is why SetUp and the cases that compare the whole
    // list clear it first.
    static Lines& seen()
    {
        static Lines lines;
        return lines;
    }
    // Set by the tests from outside and given back as the probe's answer to IsReactiveTextVisible.
    // Both go back to false after use, since a pair left at true would hold back the goals of
    // whatever runs next.
    static inline bool textVisible = false;
    static inline bool nonRepeatable = false;

    // An event reaches the probe through this list, so a new react overload needs its event type
    // added here as well.
    static void declare(Fini::StateDesc& desc)
    {
        Fini::addReactions<GoalProbe, LocationBubbleEvents::ShowNewGoalNotification,
                           LocationBubbleEvents::IsReactiveTextVisible>(desc);
    }

    // Notes the text id and reports the event as unhandled: the probe listens in and does not
    // claim the goal for itself.
    Fini::Result react(const LocationBubbleEvents::ShowNewGoalNotification& event)
    {
        seen().push_back(event.textId.text);
        return Fini::Result::unhandled();
    }
    // The answer is or-ed into what the event already carries, so a true given by another state
    // survives a false from here. Both pointers are written without a check and must be set by the
    // sender.
    Fini::Result react(const LocationBubbleEvents::IsReactiveTextVisible& event)
    {
        *event.visible = *event.visible || textVisible;
        *event.nonRepeatable = *event.nonRepeatable || nonRepeatable;
        return Fini::Result::unhandled();
    }
};

// Nothing refers to this object by name; constructing it during static initialisation is what
// registers the probe.
const Fini::StateRegistration<GoalProbe> goalProbeRegistration;

// Keeps the user data of each arrival in order, so a test can tell which request arrived and that
// it did so once. Tests pass its address with the request, so it has to live until the effect has
// notified it.
struct Arrivals : JournalNewGoalVfxCallback
{
    void onNewGoalVfxArrived(std::int32_t userData) override { seen.push_back(userData); }
    std::vector<std::int32_t> seen;
};

// Puts the button into a known state around each test: shown, with the pointer parked away from
// it, no news, no goal effects under way and an empty log. A test that changes anything else, such
// as an open journal or a marker added by script, has to undo that itself.
class JournalButtonTest : public LocationPlay::GameSuite
{
protected:
    void SetUp() override
    {
        Harness::post(game(), HudEvents::ShowJournal(true));
        game().pushMouseMove(500, 300);
        game().step(frame, 2);
        ASSERT_NE(active<JournalOpen>(game()), nullptr);
        // Cleared after the two frames above, so goals and log lines from the way into the shown
        // state do not count towards the test.
        GoalProbe::seen().clear();
        GoalProbe::textVisible = GoalProbe::nonRepeatable = false;
        game().log().clear();
    }

    void TearDown() override
    {
        // Any error still in the log fails the test, so a test that provokes errors on purpose
        // must check them and clear the log before it ends.
        EXPECT_EQ(Harness::errors(game()), "");
        journal().getUnreadMarkers().clear();
        journal().setUnreadMaps(false);
        game().pushMouseMove(500, 300);
        Harness::post(game(), HudEvents::ShowJournal(true));
        // Effects outlast the check that looked at them. The next test expects exactly one effect
        // after its first request, so the list has to run empty here.
        ASSERT_TRUE(LocationPlay::stepUntil(
            game(), [] { return button().getGoalEffects().empty(); }, 100));
    }

    static constexpr float frame = LocationPlay::frame;
    // Looked up anew on each call and dereferenced directly, so the Journal state must be active
    // whenever a test calls it.
    static Journal& button() { return *active<Journal>(game()); }
    static Gamecore::Journal& journal()
    {
        return static_cast<Gamecore::SpecModel&>(active<FsmStates::Hud>(game())->getModel()).getJournal();
    }
    static const SpecFsmConfig& config() { return active<FsmStates::Root>(game())->getSpecConfig(); }
    static Gui::Widget& widget(const char* id)
    {
        Gui::Widget* found = active<FsmStates::Hud>(game())->getGui().getRootWidget().findWidget(CrcString(id), false);
        EXPECT_NE(found, nullptr) << id;
        return *found;
    }
    // Hands the event to the state machine on the spot, so tests can check its outcome without a
    // step in between, as they do for a new effect and for the swallowed story note.
    template <class E>
    static void process(const E& event)
    {
        game().root().getFsm().processEvent(event);
    }
    // Sends the start and finish events alone. The cutscene record in the model is a separate
    // condition, which the banner test sets by name.
    static void cutscene(bool on)
    {
        if (on)
            process(GameEvents::CutsceneStarted());
        else
            process(GameEvents::CutsceneFinished());
    }
    // Drops the depth, so a node's place can be compared with the button's two-dimensional
    // position.
    static Vector2 at(const SceneNode& node) { return {node.getPosition().x, node.getPosition().y}; }
};

TEST_F(JournalButtonTest, QueuedGoalsGoToTheBannerUnlessATextAndATooltipBothShowOrACutsceneRuns)
{
    struct Case
    {
        const char* name;
        bool textVisible;
        bool nonRepeatable;
        bool cutsceneRecord;
        // Whether the goals come while the case's conditions hold. Once these are lifted, they are
        // expected in all cases.
        bool handedOver;
    };
    // Either flag alone does not hold the goals back; it takes both together, or a recorded
    // cutscene by itself.
    const Case cases[] = {
        {"nothing shows", false, false, false, true},
        {"a text shows", true, false, false, true},
        {"a non-repeatable tooltip shows", false, true, false, true},
        {"both show", true, true, false, false},
        {"a cutscene is recorded", false, false, true, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        GoalProbe::seen().clear();
        GoalProbe::textVisible = c.textVisible;
        GoalProbe::nonRepeatable = c.nonRepeatable;
        if (c.cutsceneRecord)
            active<FsmStates::Hud>(game())->getModel().getCutscene().setName("intro");
        // Two goals, so that the order is checked along with the number.
        journal().pushNewGoal(0, "goal_gate");
        journal().pushNewGoal(0, "goal_desk_shard");
        game().step(frame, 2);
        EXPECT_EQ(GoalProbe::seen().size(), c.handedOver ? 2u : 0u);
        // Lifts every condition a case may have set, then gives the button one more frame.
        GoalProbe::textVisible = GoalProbe::nonRepeatable = false;
        active<FsmStates::Hud>(game())->getModel().getCutscene().reset();
        game().step(frame);
        // The same list is right for all five cases: held goals arrive now, and goals that came
        // earlier must not come a second time. Map 0 and "goal_gate" give the id
        // "journal_map/present_days/goal_gate".
        EXPECT_EQ(GoalProbe::seen(),
                  (Lines{"journal_map/present_days/goal_gate", "journal_map/present_days/goal_desk_shard"}))
            << "handed over once nothing holds them";
    }
}

// A map file that failed leaves goals its map lacks: each is skipped with a
// line in the log, and the goals after it still come.
TEST_F(JournalButtonTest, AGoalItsMapLacksIsSkippedAndLogged)
{
    // Placed straight into the queue instead of through pushNewGoal. The first entry names a
    // marker map 0 lacks, the second a map number past the end of the maps, and the third is
    // valid.
    journal().getNewGoals().emplace_back(0, "no_such_goal");
    journal().getNewGoals().emplace_back(7, "goal_gate");
    journal().pushNewGoal(0, "goal_gate");
    // One frame has to work through all three entries, so a bad one must not end the pass.
    game().step(frame);
    EXPECT_EQ(GoalProbe::seen(), Lines{"journal_map/present_days/goal_gate"});
    const std::string logged = Harness::errors(game());
    EXPECT_NE(logged.find("new goal 'no_such_goal' is no marker of map 0"), std::string::npos) << logged;
    EXPECT_NE(logged.find("id < ARRAY_SIZE(maps_)"), std::string::npos) << logged;
    // These errors were expected; left in the log, they would fail the check in TearDown.
    game().log().clear();
}

// Without a start the effect stands at the button and arrives at once; with
// one it flies there straight over its time. Either tells its target once
// and plays the goal sound with its final effects.
TEST_F(JournalButtonTest, TheEffectFliesStraightIntoTheButtonAndTellsItsTargetOnce)
{
    const FlyVfxConfig& fly = config().journalUpdateVfx_;
    Arrivals arrivals;
    process(HudEvents::PlayNewGoalVfx(std::nullopt, &arrivals, false, 4));
    ASSERT_EQ(button().getGoalEffects().size(), 1u);
    // Checked before any step: the effect is already created at the button, not moved there by the
    // first update.
    EXPECT_EQ(at(*button().getGoalEffects().front().node), Journal::buttonPosition);
    game().step(frame);
    EXPECT_TRUE(button().getGoalEffects().front().finished) << "arrived in the first frame";
    EXPECT_EQ(arrivals.seen, std::vector<std::int32_t>{4});

    const Vector2 start(200.0f, 300.0f);
    process(HudEvents::PlayNewGoalVfx(std::array<float, 2>{start.x, start.y}, &arrivals, false, 5));
    // The new effect is the last in the list, as the finished one may still stand before it while
    // its particles die.
    const JournalGoalVfx& flying = button().getGoalEffects().back();
    game().step(fly.moveTime * 0.5f);
    // At half the time the effect must be at the mean of start and button, that is x = (200 +
    // button x) / 2 and y = (300 + button y) / 2. This pins down a straight path at even speed.
    EXPECT_NEAR((at(*flying.node) - (start + Journal::buttonPosition) * 0.5f).length(), 0.0f, 0.5f);
    EXPECT_FALSE(flying.notified);
    game().step(fly.moveTime * 0.5f);
    EXPECT_EQ(at(*flying.node), Journal::buttonPosition);
    game().step(frame, 3);
    EXPECT_EQ(arrivals.seen, (std::vector<std::int32_t>{4, 5}));
    ASSERT_TRUE(LocationPlay::stepUntil(
        game(), [] { return button().getGoalEffects().empty(); }, 100))
        << "gone once its particles died";
    // Checked again after both effects are gone, so a second notification at removal would show up
    // as an extra entry.
    EXPECT_EQ(arrivals.seen, (std::vector<std::int32_t>{4, 5}));
}

TEST_F(JournalButtonTest, DuringACutsceneOnlyTheLastRequestWaitsAndPlaysAfterIt)
{
    Arrivals arrivals;
    cutscene(true);
    // The user data tells the two requests apart: the second replaces the first, so 1 never
    // arrives and 2 does.
    process(HudEvents::PlayNewGoalVfx(std::nullopt, &arrivals, false, 1));
    process(HudEvents::PlayNewGoalVfx(std::nullopt, &arrivals, false, 2));
    game().step(frame, 3);
    EXPECT_TRUE(button().getGoalEffects().empty());
    EXPECT_TRUE(button().hasPendingGoalVfx());
    cutscene(false);
    // With no start given, one frame is enough for the waiting request to become an effect and
    // arrive.
    game().step(frame);
    EXPECT_FALSE(button().hasPendingGoalVfx());
    EXPECT_EQ(button().getGoalEffects().size(), 1u);
    EXPECT_EQ(arrivals.seen, std::vector<std::int32_t>{2});
}

// The journal's update request becomes an effect from where it was asked.
TEST_F(JournalButtonTest, TheJournalsUpdateRequestBecomesAnEffectFromItsPlace)
{
    journal().setJournalUpdateVfxRequested(true);
    journal().setJournalUpdateVfxPos(Vector2(100.0f, 200.0f));
    // A step of zero time runs the update without moving anything on.
    game().step(0.0f);
    // Flag and position are both taken back, so the same request does not produce another effect
    // in the next frame.
    EXPECT_FALSE(journal().isJournalUpdateVfxRequested());
    EXPECT_FALSE(journal().getJournalUpdateVfxPos());
    ASSERT_EQ(button().getGoalEffects().size(), 1u);
    EXPECT_EQ(button().getGoalEffects().front().start, Vector2(100.0f, 200.0f));
}

// The note waits for the button to be fully out and its highlight to have run
// back; a second request meanwhile is swallowed; the highlight returns after.
TEST_F(JournalButtonTest, TheStoryNoteWaitsForAShownUnlitButtonAndTheHighlightComesBackAfter)
{
    // The highlight's set fades the picture itself.
    const auto highlight = [] { return widget("button_journal_hover").getSceneNode().asObject2d()->getAlphaBase(); };
    // With true the button is away after a single frame; the glow test passes false to get the
    // slide.
    Harness::post(game(), HudEvents::HideJournal(true));
    game().step(frame);
    process(HudEvents::PlayNewStoryNoteVfx());
    game().step(frame, 3);
    EXPECT_TRUE(button().isStoryVfxRequested()) << "the button is away";
    Harness::post(game(), HudEvents::ShowJournal(true));
    ASSERT_TRUE(LocationPlay::stepUntil(
        game(), [] { return button().isStoryVfxPlaying(); }, 3))
        << "at once when the button is out";
    // The first note has to end here, or the request further down would be swallowed instead of
    // waiting.
    ASSERT_TRUE(LocationPlay::stepUntil(
        game(), [] { return !button().isStoryVfxPlaying(); }, 40));

    const Harness::LayoutPoint middle = Harness::middleOf(widget(JournalBase::buttonName));
    game().pushMouseMove(middle.x, middle.y);
    // Four frames let the highlight reach full strength, so there is something to run back.
    game().step(frame, 4);
    ASSERT_FLOAT_EQ(highlight(), 1.0f);
    process(HudEvents::PlayNewStoryNoteVfx());
    game().step(frame);
    EXPECT_TRUE(button().isStoryVfxRequested()) << "the highlight runs back first";
    EXPECT_LT(highlight(), 1.0f);
    ASSERT_TRUE(LocationPlay::stepUntil(
        game(), [] { return button().isStoryVfxPlaying(); }, 10));
    // The note may start when the highlight is almost out, hence the tolerance.
    EXPECT_NEAR(highlight(), 0.0f, 0.02f);
    process(HudEvents::PlayNewStoryNoteVfx());
    // No step lies between request and check, so this shows that the request was refused, not that
    // it was already served.
    EXPECT_FALSE(button().isStoryVfxRequested()) << "swallowed while it plays";
    ASSERT_TRUE(LocationPlay::stepUntil(
        game(), [] { return !button().isStoryVfxPlaying(); }, 40));
    // The pointer is not moved again: the highlight has to return by itself.
    game().step(frame, 3);
    EXPECT_FLOAT_EQ(highlight(), 1.0f) << "the pointer is still there";
}

TEST_F(JournalButtonTest, NewsGlowsAtItsSpeedWhileTheButtonShowsAndNoCutsceneRuns)
{
    const float step = 0.1f;
    // The change expected from one step of 0.1 seconds, used for both the rise and the fade.
    const float rise = Journal::unreadGlowSpeed * step;
    EXPECT_FLOAT_EQ(button().getUnreadGlow(), 0.0f);
    journal().addUnreadMarker(0, "goal_gate");
    game().step(step);
    EXPECT_NEAR(button().getUnreadGlow(), rise, 1e-4f);
    game().step(1.0f);
    // The glow stops at exactly 1. Without that limit the two steps would add up to 1.1 times the
    // speed.
    EXPECT_FLOAT_EQ(button().getUnreadGlow(), 1.0f);

    cutscene(true);
    game().step(step);
    EXPECT_NEAR(button().getUnreadGlow(), 1.0f - rise, 1e-4f) << "fades during a cutscene";
    cutscene(false);
    game().step(1.0f);
    Harness::post(game(), HudEvents::HideJournal(false));
    // The hide starts after this frame's update has looked at the button.
    game().step(step, 3);
    // Just a bound, because the fade begins later than the hide request and its exact amount
    // depends on that frame.
    EXPECT_LT(button().getUnreadGlow(), 1.0f) << "fades while the button slides away";
    Harness::post(game(), HudEvents::ShowJournal(true));
    game().step(1.0f);

    // Markers are taken away before the map flag is set, so the glow that follows comes from the
    // map alone.
    journal().getUnreadMarkers().clear();
    journal().setUnreadMaps(true);
    game().step(1.0f);
    EXPECT_FLOAT_EQ(button().getUnreadGlow(), 1.0f) << "an unread map glows too";
    journal().setUnreadMaps(false);
    game().step(1.0f);
    // One second must take the glow from 1 to 0, which needs a speed of at least 1 per second.
    EXPECT_FLOAT_EQ(button().getUnreadGlow(), 0.0f);
}
}

namespace JournalButtonTesting
{
// A script adds a goal: the button hands it to the banner, and once the banner
// has shown it the effect flies from the banner's place into the button.
TEST_F(JournalButtonTest, AGoalAScriptAddsFliesFromTheBannerIntoTheButton)
{
    Harness::gameState(game()).getScriptContext().executeLuaScriptFromString(
        "enableMap('present_days') addMapMarker('present_days', 'goal_gate')");
    // The wait is long because the effect does not start until the banner has shown the goal.
    ASSERT_TRUE(LocationPlay::stepUntil(
        game(), [] { return !button().getGoalEffects().empty(); }, 150));
    EXPECT_EQ(GoalProbe::seen(), Lines{"journal_map/present_days/goal_gate"});
    const JournalGoalVfx& effect = button().getGoalEffects().front();
    // This start comes from the configuration, unlike the tests above that pass their own.
    EXPECT_EQ(effect.start, config().journalUpdateVfx_.startPosition);
    ASSERT_TRUE(LocationPlay::stepUntil(
        game(), [&] { return effect.finished; }, 30));
    EXPECT_EQ(at(*effect.node), Journal::buttonPosition);
    // Takes the marker back out through a script as well, since TearDown clears the unread markers
    // but not the map's own.
    Harness::gameState(game()).getScriptContext().executeLuaScriptFromString(
        "removeMapMarker('present_days', 'goal_gate', true)");
}
}

namespace JournalButtonTesting
{
TEST_F(JournalButtonTest, AClickBurstsItsParticlesOnTheButton)
{
    // Counts the particle components on the button's node; each comparison adds 0 or 1.
    const auto bursts = [] {
        int count = 0;
        for (SceneNodeComponent* component : widget(JournalBase::buttonName).getSceneNode().getComponents())
            count += dynamic_cast<Fx::ParticlesStartStop*>(component) != nullptr;
        return count;
    };
    // Taken before the click, so particles already on the node do not matter.
    const int before = bursts();
    Harness::click(game(), widget(JournalBase::buttonName));
    game().step(frame);
    EXPECT_GT(bursts(), before);
    EXPECT_TRUE(button().isJournalOpen());
    // TearDown does not close the journal, so it is closed here, and the pointer then leaves the
    // button it clicked.
    process(GameplayEvents::CloseJournal());
    ASSERT_TRUE(LocationPlay::stepUntil(
        game(), [] { return !button().isJournalOpen(); }, 50));
    game().pushMouseMove(500, 300);
    game().step(frame, 10);
}
}
