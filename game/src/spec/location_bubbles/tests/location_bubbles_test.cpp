/*
 * Drives the floating remarks, the mouse remark and the goal banner inside a running game, and
 * checks their records, nodes, posted events and drawn pixels. A test hands events straight to a
 * state and steps that state alone by dt, or goes through the game's machine where delivery,
 * scripts or drawing matter. Expected values are worked out from the live configuration, which
 * some tests edit in place. The fixture saves and restores it and clears the texts around each
 * test, while GoalProbe keeps a list of the goal events that pass through the machine.
 */
#include "game/src/fsm/game_events.h"
#include "game/src/fsm/hud/hud_events.h"
#include "game/src/fsm/location/tests/location_play.h"
#include "game/src/gamecore/inventory.h"
#include "game/src/gamecore/model.h"
#include "game/src/fsm/fsm_game_script_context.h"
#include "game/src/gamecore/tutorial.h"
#include "game/src/localization/string_base.h"
#include "engine/internals/serialize/wide_text.h"
#include "game/src/spec/location_bubbles/free_reactive.h"
#include "game/src/spec/location_bubbles/mouse_reactive.h"
#include "game/src/spec/location_bubbles/new_goal_notification.h"
#include "game/src/spec/root.h"
#include "game/src/spec/spec_fsm_config.h"

#include "engine/internals/engine/font_man.h"
#include "engine/internals/engine/scene_text_ex.h"
#include "fini/fsm.h"
#include "fini/state_registration.h"
#include "engine/internals/math/aabb.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

namespace LocationBubblesTest
{
using FsmStates::LocationStates::BubbleStates::FreeReactive;
using FsmStates::LocationStates::BubbleStates::MouseReactive;
using FsmStates::LocationStates::BubbleStates::NewGoalNotification;
using Harness::active;
using Harness::frame;
using Harness::post;
using WideText::fromUtf8;

// The fixed time step the states are driven with.
constexpr float dt = 0.05f;
const char* const goalGate = "journal_map/present_days/goal_gate";
const char* const goalDesk = "journal_map/present_days/goal_desk_shard";

std::string textOf(const char* id)
{
    return StringBase::instance()->getString(CrcString(id));
}

// Beside the gameplay's regions: the goal notices and effect requests posted, in order.
class GoalProbe : public Fini::DefaultState<FsmStates::Gameplay, GoalProbe, FsmStates::Gameplay::regionCount + 1>
{
public:
    // One list for the whole program, made on first use. It outlives the tests, so clearAll has to
    // empty it.
    static std::vector<std::string>& seen()
    {
        static std::vector<std::string> lines;
        return lines;
    }

    static void declare(Fini::StateDesc& desc)
    {
        Fini::addReactions<GoalProbe, LocationBubbleEvents::ShowNewGoalNotification, HudEvents::PlayNewGoalVfx>(desc);
    }

    Fini::Result react(const LocationBubbleEvents::ShowNewGoalNotification& event)
    {
        // Just events sent through the machine arrive here. A goal handed straight to the banner's
        // react leaves no line.
        seen().push_back("goal " + event.textId.text);
        return Fini::Result::unhandled();
    }

    Fini::Result react(const HudEvents::PlayNewGoalVfx& event)
    {
        std::string line = "effect";
        // The start is optional and is rounded to whole numbers: 812.4 and 30.6 are written as
        // "effect from 812,31", and without a start the line is just "effect".
        if (event.start)
            line += " from " + std::to_string(std::lround((*event.start)[0])) + "," +
                    std::to_string(std::lround((*event.start)[1]));
        seen().push_back(line);
        return Fini::Result::unhandled();
    }
};

const Fini::StateRegistration<GoalProbe> goalProbeRegistration;

class LocationBubblesTest : public LocationPlay::GameSuite
{
protected:
    void SetUp() override
    {
        // Copies are taken before a test body can edit the live records. The log is emptied last,
        // so errors logged while clearing up are not charged to the test that follows.
        savedReactives_ = config().commonReactives_;
        savedGoals_ = config().newGoalNotifications_;
        savedMouse_ = config().mouseReactives_;
        clearAll();
        game().log().clear();
    }

    void TearDown() override
    {
        // Errors are read before anything is put back, so they belong to the test body. A test
        // that provokes an error on purpose has to clear the log itself.
        EXPECT_EQ(Harness::errors(game()), "");
        config().commonReactives_ = savedReactives_;
        config().newGoalNotifications_ = savedGoals_;
        config().mouseReactives_ = savedMouse_;
        model().getTutorial().resetActive();
        clearAll();
    }

    // Returns the record the states themselves refer to, so an edit takes effect at once, also for
    // texts already on screen. The cast to a reference throws if the root is of another type.
    static SpecFsmConfig& config() { return dynamic_cast<FsmStates::Root&>(game().root()).getSpecConfig(); }
    static Gamecore::Model& model() { return Harness::gameState(game()).getModel(); }
    // These three look the state up on each call and dereference the result, so the state has to
    // be active when they are used.
    static FreeReactive& free() { return *active<FreeReactive>(game()); }
    static MouseReactive& mouse() { return *active<MouseReactive>(game()); }
    static NewGoalNotification& banner() { return *active<NewGoalNotification>(game()); }

    // Reactive texts gone, the banner's goals faded, the posted events delivered.
    static void clearAll()
    {
        free().react(LocationBubbleEvents::ForceHideAllBubbles());
        mouse().react(LocationBubbleEvents::ForceHideAllBubbles());
        // The banner has no way to drop its goals at once: each must be told to hide and then be
        // faded by updates. The loop does both until the queue is empty, and its limit of 1000
        // steps of 0.05, or 50 seconds, keeps a stuck goal from hanging the run.
        for (int n = 0; n < 1000 && !banner().getTexts().empty(); ++n)
        {
            banner().react(LocationBubbleEvents::HideCurrentNewGoalNotification());
            banner().react(FsmEvents::Update(dt));
        }
        // Clearing itself posts events, among them the effect after the last goal. They are
        // delivered first and the probe's list emptied second; the other way round they would show
        // up in the next test.
        game().step(0.0f);
        GoalProbe::seen().clear();
    }

    static void show(const char* id, std::optional<float> delay = std::nullopt,
                     std::optional<Vector3> position = std::nullopt, std::optional<std::string> font = std::nullopt)
    {
        // Calls the state directly, so the record exists on return without a step of the game.
        free().react(LocationBubbleEvents::ShowFreeReactiveText(CrcString(id), delay, std::move(font), position));
    }

    template <class State>
    static void update(State& state, int frames = 1)
    {
        // Advances this one state; the rest of the game, its scripts and the other bubble states
        // stand still.
        for (int n = 0; n < frames; ++n)
            state.react(FsmEvents::Update(dt));
    }

    // Updates until the condition holds; the updates it took, or -1 past the most.
    template <class State>
    static int updateUntil(State& state, const std::function<bool()>& condition, int most = 400)
    {
        // The condition is tested before the first update, so one that holds already gives 0. On
        // failure one more update follows the last test: with a limit of 400, the state has taken
        // 401 by the time -1 is returned.
        for (int frames = 0; frames <= most; ++frames)
        {
            if (condition())
                return frames;
            state.react(FsmEvents::Update(dt));
        }
        return -1;
    }

    // Delivers what the states posted, without time passing.
    static void deliverPosted() { game().step(0.0f); }

    static bool askVisible()
    {
        // Starts false because a state with nothing to show leaves it alone. The question goes
        // through the machine, not to one state, so either kind of remark can answer it.
        bool visible = false;
        bool nonRepeatable = false;
        game().root().getFsm().processEvent(LocationBubbleEvents::IsReactiveTextVisible(&visible, &nonRepeatable));
        return visible;
    }

    ReactiveTextsConfig savedReactives_;
    NewGoalNotificationConfig savedGoals_;
    MouseReactivesConfig savedMouse_;
};

// The wave of the configuration: sin(2π / frequency · (w·i/n + phase)) · amplitude · waveFactor.
float waveAt(const ReactiveTextsConfig& c, unsigned i, unsigned n, float phase, float waveFactor)
{
    // Takes the configured maximum width for the node's width. Characters are spread evenly by
    // index, not by glyph width: with 400 for 20 characters, character 5 lies at 100.
    const float along = c.maxWidth * float(i) / float(n);
    return std::sin(2.0f * std::numbers::pi_v<float> / c.charactersOffsetFrequency * (along + phase)) *
           c.charactersOffsetAmplitude * waveFactor;
}

TEST_F(LocationBubblesTest, ARemarkAppearsAroundItsMiddleThenFloatsWithAWaveAlongItsCharacters)
{
    const ReactiveTextsConfig& c = config().commonReactives_;
    show("hints/idle_well");
    ASSERT_EQ(free().getTexts().size(), 1u);
    // This reference and the node's stay good through the test because nothing is shown or removed
    // after this point.
    const FreeReactive::TextDesc& text = free().getTexts().front();
    SceneTextEx& node = *text.node_;
    EXPECT_EQ(node.getText(), fromUtf8(textOf("hints/idle_well")));
    EXPECT_EQ(node.getFont(), FontMan::instance()->getFont(c.font.fontPath).get());
    EXPECT_EQ(node.getAlpha(), 0.0f);
    EXPECT_EQ(node.getScale(), 0.0f);
    // Its box's top left at the start position, scaling about the box's middle.
    const Vector2 half(std::round(c.maxWidth / 2.0f), std::round(node.getHeight() / 2.0f));
    EXPECT_EQ(node.getPivot(), half);
    EXPECT_EQ(node.getPosition(), Vector3(c.startPosition.x + half.x, c.startPosition.y + half.y, 0.0f));

    int frames = 0;
    // Capped at 100 updates so that a text that stops short of full alpha fails the checks and
    // does not loop forever.
    while (node.getAlpha() < 1.0f && frames < 100)
    {
        update(free());
        ++frames;
        // Alpha depends on the time alone: with an appearing time of 0.5, the third update of 0.05
        // should give 3 * 0.05 / 0.5 = 0.3.
        EXPECT_NEAR(node.getAlpha(), std::min(1.0f, frames * dt / c.appearingTime), 1e-4f);
        // Scale is compared just while alpha is below 1. The update that completes the appearing
        // also takes the first step toward the final hiding scale, so the two part there.
        if (node.getAlpha() < 1.0f)
            EXPECT_NEAR(node.getScale(), node.getAlpha(), 1e-3f);
        EXPECT_EQ(text.floating_, node.getAlpha() >= 1.0f);
    }
    EXPECT_NEAR(frames * dt, c.appearingTime, dt);
    // Holds after the completing update too, because floating_ is set once the wave step of that
    // update has been passed over.
    EXPECT_EQ(node.getPosition().y, c.startPosition.y + half.y) << "no drift while appearing";

    const std::vector<Vector3>& offsets = node.getCharacterOffsets();
    // Counts the bytes of a UTF-8 string, so the remark used here must consist of one-byte
    // characters for the count to match the quads.
    const auto n = unsigned(textOf("hints/idle_well").size());
    ASSERT_EQ(offsets.size(), n) << "a character a quad";
    for (int floated = 1; floated <= 8; ++floated)
    {
        SCOPED_TRACE(floated);
        update(free());
        // Time is counted from full appearance, since phase, wave strength and drift all start
        // there. The eight updates cover 0.4 seconds.
        const float time = float(floated) * dt;
        const float phase = time * c.charactersOffsetSpeedX;
        // The wave grows from nothing, so characters do not jump out of line: with a start time of
        // 2 seconds, it has a fifth of its strength after 0.4.
        const float waveFactor = std::min(1.0f, time / c.charactersOffsetStartTime);
        for (unsigned i = 0; i < n; ++i)
        {
            EXPECT_NEAR(offsets[i].y, waveAt(c, i, n, phase, waveFactor), 1e-3f) << "character " << i;
            EXPECT_EQ(offsets[i].x, 0.0f);
        }
        EXPECT_NEAR(node.getPosition().y, c.startPosition.y + half.y + c.velocity.y * time, 1e-3f);
    }
}

// A damaged configuration, or a script's delay that leaves no time to scale
// over: logged where it can be, and the remark floats in line and stays whole.
TEST_F(LocationBubblesTest, AWaveWithoutAWavelengthOrAScaleWithoutTimeLeavesTheRemarkWhole)
{
    ReactiveTextsConfig& c = config().commonReactives_;
    c.charactersOffsetFrequency = 0.0f;
    show("hints/idle_well");
    // The error is expected, so once it has been found the log is cleared; otherwise TearDown
    // would count it against the test.
    EXPECT_TRUE(game().log().contains("characters offset frequency 0 is no wavelength"));
    game().log().clear();
    // Enough updates to finish appearing and take a few floating ones, in which the wave would
    // have moved the characters.
    update(free(), int(c.appearingTime / dt) + 4);
    ASSERT_TRUE(free().getTexts().front().floating_);
    for (const Vector3& offset : free().getTexts().front().node_->getCharacterOffsets())
        EXPECT_EQ(offset, Vector3(0.0f, 0.0f, 0.0f));

    // The remark without a wave goes first, so that the next part starts from an empty list and
    // front() is the new remark.
    clearAll();
    c.charactersOffsetFrequency = savedReactives_.charactersOffsetFrequency;
    c.hidingFinalScale = 1.0f;
    // With a hiding time of 0.5 the appearing time becomes 1 and the delay -0.5. The hide timer is
    // then 0.5, which starts the fade halfway through appearing, and the time to scale over is 0.5
    // - 0.5 = 0.
    c.appearingTime = 2.0f * c.hidingTime;
    show("hints/gate_open", -c.hidingTime);
    while (!free().getTexts().empty())
    {
        const float scale = free().getTexts().front().node_->getScale();
        // Dividing here would give 0 / 0, which is NaN. NaN fails both comparisons, so this
        // catches it as well as a scale out of range.
        EXPECT_TRUE(scale >= 0.0f && scale <= 1.0f) << scale;
        update(free());
    }
}

TEST_F(LocationBubblesTest, NewerRemarksPushOlderOnesDownAndThoseBeyondTheLimitFadeAtOnce)
{
    struct Case
    {
        const char* name;
        std::uint32_t maxVisible;
    };
    // The first case reads the configured limit before the loop below overwrites it.
    const Case cases[] = {{"as configured", config().commonReactives_.maxVisible}, {"one at a time", 1}};
    const char* ids[] = {"hints/idle_well", "hints/gate_open", "hints/cabinet_locked", "hints/wrong_item"};
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        clearAll();
        ReactiveTextsConfig& c = config().commonReactives_;
        c.maxVisible = test.maxVisible;
        // All four are shown without an update between them, so pushes and stride times add up in
        // full and no text has become visible yet.
        for (const char* id : ids)
            show(id);
        const std::deque<FreeReactive::TextDesc>& texts = free().getTexts();
        ASSERT_EQ(texts.size(), 4u);
        EXPECT_EQ(texts.back().text_, textOf(ids[0])) << "newest first";
        // Each is pushed by the height and stride of every newer one.
        float pushed = 0.0f;
        for (std::size_t i = 1; i < texts.size(); ++i)
        {
            // Summed from the newest down. With heights of 30 and a stride of 10, the targets are
            // 40, 80 and 120, and the timers hold one, two and three stride times.
            pushed += texts[i - 1].node_->getHeight() + c.verticalStride;
            EXPECT_FLOAT_EQ(texts[i].targetYAddition_, pushed) << i;
            EXPECT_FLOAT_EQ(texts[i].yAdditionTimer_, float(i) * c.strideTime) << i;
            // The index equals the number of newer remarks, so with a limit of 2 the first two
            // stay and the others are told to hide.
            EXPECT_EQ(texts[i].hiding_, i >= test.maxVisible) << i;
        }
        EXPECT_FALSE(texts[0].hiding_);

        // The one below the newest, which stays while the oldest fades. Those
        // past the limit that never showed go with the first step.
        if (test.maxVisible < 2)
        {
            update(free());
            // With alpha still 0 the fade ends in its first step, so the three hidden remarks go
            // together and there is no second one left to follow.
            EXPECT_EQ(free().getTexts().size(), 1u);
            continue;
        }
        // The reference survives the updates because the hidden remarks are erased from the back
        // end of the deque, which leaves references to the other elements valid.
        const FreeReactive::TextDesc& second = texts[1];
        const float startY = second.position_.y;
        // The second remark was pushed once and so has one stride time to move. The limit is that
        // time in updates, rounded up, plus one.
        ASSERT_GE(updateUntil(
                      free(), [&] { return second.yAddition_ == second.targetYAddition_; },
                      int(std::ceil(c.strideTime / dt)) + 1),
                  0)
            << "the stride took longer than its time";
        // The start was read before any drift. The sum matches as long as the stride ends before
        // the remark floats, so a stride time longer than the appearing time would upset this
        // check.
        EXPECT_FLOAT_EQ(second.node_->getPosition().y, startY + second.targetYAddition_);
        // The hidden ones are gone once faded; the rest still show.
        update(free(), int(std::ceil(c.hidingTime / dt)) + 1);
        EXPECT_EQ(free().getTexts().size(), std::min<std::size_t>(4, test.maxVisible));
    }
}

TEST_F(LocationBubblesTest, ARemarkHidesAfterItsDelayAndScalesOverTheDelayAndTheFade)
{
    struct Case
    {
        const char* name;
        std::optional<float> delay;
        float finalScale;
    };
    const Case cases[] = {
        {"configured delay, grows", std::nullopt, config().commonReactives_.hidingFinalScale},
        {"its own delay, grows", 1.0f, 1.4f},
        {"shrinks", std::nullopt, 0.5f},
        {"shrinks past nothing", std::nullopt, -3.0f},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        clearAll();
        ReactiveTextsConfig& c = config().commonReactives_;
        c.hidingFinalScale = test.finalScale;
        // The final scale is set before the show. The delay is copied into the record, while the
        // scale is read from the configuration on each update.
        show("hints/gate_open", test.delay);
        const FreeReactive::TextDesc& text = free().getTexts().front();
        const SceneTextEx& node = *text.node_;
        const float delay = test.delay.value_or(c.hidingDelay);
        const int frames = updateUntil(free(), [&] { return text.hiding_; });
        ASSERT_GE(frames, 0);
        // The timer covers appearing and delay together. One update of slack, and a little more,
        // allows for times that are no multiple of dt and for float sums that end just above zero.
        EXPECT_NEAR(frames * dt, c.appearingTime + delay, 1.01f * dt);
        // Linear from 1 at full appearance toward the final scale, reached when the fade ends.
        const float rate = (test.finalScale - 1.0f) / (c.hidingTime + delay);
        // At the moment hiding starts, the delay part of the way is done. A final scale of 1.4, a
        // delay of 1 and a hiding time of 0.5 give a rate of 0.4 / 1.5 and a scale of about 1.27.
        // The clamp covers the final scale of -3.
        const float expected = std::clamp(1.0f + rate * delay, 0.0f, std::max(1.0f, test.finalScale));
        // The slack follows the rate, since being one update early or late shifts the scale by
        // rate * dt.
        EXPECT_NEAR(node.getScale(), expected, std::abs(rate) * 1.01f * dt + 1e-4f);
        float lowest = node.getScale();
        while (!free().getTexts().empty())
        {
            // The front record is fetched anew each time: the last update erases it, and the
            // earlier references die with it.
            lowest = std::min(lowest, free().getTexts().front().node_->getScale());
            update(free());
        }
        EXPECT_GE(lowest, 0.0f);
    }
}

TEST_F(LocationBubblesTest, TheSameRemarkTwiceInARowShowsOnceAndAfterAnotherAgain)
{
    // Only the newest remark is compared. The second show adds nothing, but once another remark is
    // on top the same text is accepted again, which makes three.
    show("hints/idle_well");
    show("hints/idle_well");
    EXPECT_EQ(free().getTexts().size(), 1u);
    show("hints/gate_open");
    show("hints/idle_well");
    EXPECT_EQ(free().getTexts().size(), 3u);
}

TEST_F(LocationBubblesTest, ARemarkAtAGivenPlaceInAGivenFontScalesAboutThatPlace)
{
    // Far enough from the edges that the screen limit leaves it alone, so the position can be
    // compared exactly.
    const Vector3 place(120.0f, 200.0f, 0.0f);
    show("hints/idle_well", std::nullopt, place, "/engine/fonts/system");
    const SceneTextEx& node = *free().getTexts().front().node_;
    EXPECT_EQ(node.getPivot(), Vector2(0.0f, 0.0f));
    EXPECT_EQ(node.getPosition(), place);
    EXPECT_EQ(node.getFont(), FontMan::instance()->getFont("/engine/fonts/system").get());
}

// The hint bottle's remark stands low on the left, over the bottle; any place
// asked for, the remark lies whole inside the screen while it shows, at the
// largest scale it reaches too.
TEST_F(LocationBubblesTest, ARemarkAtAPlaceByASideOfTheScreenStaysWholeOnIt)
{
    struct Case
    {
        const char* name;
        Vector3 place;
    };
    const Case cases[] = {
        {"the bottle's place", {40.0f, 560.0f, 0.0f}},    {"low on the right", {900.0f, 680.0f, 0.0f}},
        {"past the right side", {1100.0f, 300.0f, 0.0f}}, {"past the left side", {-80.0f, 300.0f, 0.0f}},
        {"past the top", {300.0f, -40.0f, 0.0f}},         {"by the bottom", {300.0f, 760.0f, 0.0f}}};
    // The bounds are checked at the largest scale from the first frame on, not at the current one,
    // as the remark should already lie where it will fit when grown.
    const float scale = std::max(1.0f, config().commonReactives_.hidingFinalScale);
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        clearAll();
        show("game/messages/hint_disabled", std::nullopt, test.place);
        int frames = 0;
        // The first pass runs before any update and so checks the place the show event gave. Later
        // passes follow drift, growth and fade until the remark is gone.
        while (!free().getTexts().empty() && frames++ < 1000)
        {
            const SceneTextEx& node = *free().getTexts().front().node_;
            const Aabb drawn = node.getDrawnBounds();
            ASSERT_TRUE(drawn.isValid());
            const Vector3& at = node.getPosition();
            // The glyph box is relative to the node's place and scales about it, so each side is
            // place + bound * scale. The hundredth is for rounding.
            ASSERT_GE(at.x + drawn.min_.x * scale, FreeReactive::edgeMargin - 0.01f) << "frame " << frames;
            ASSERT_LE(at.x + drawn.max_.x * scale, 1024.0f - FreeReactive::edgeMargin + 0.01f) << "frame " << frames;
            ASSERT_GE(at.y + drawn.min_.y * scale, FreeReactive::edgeMargin - 0.01f) << "frame " << frames;
            ASSERT_LE(at.y + drawn.max_.y * scale, 768.0f - FreeReactive::edgeMargin + 0.01f) << "frame " << frames;
            update(free());
        }
    }
}

TEST_F(LocationBubblesTest, HidingARemarkTakesTheNewestWithItsTextAtOnceAndHidingAllTakesEvery)
{
    show("hints/idle_well");
    show("hints/gate_open");
    show("hints/idle_well");
    update(free(), 3);
    free().react(LocationBubbleEvents::HideFreeReactiveText(CrcString("hints/wrong_item")));
    EXPECT_EQ(free().getTexts().size(), 3u) << "no such text shows";
    free().react(LocationBubbleEvents::HideFreeReactiveText(CrcString("hints/idle_well")));
    // The remarks were idle, gate, idle from newest to oldest. Removing the first match leaves
    // gate and the older idle, which shows that the newest was taken.
    ASSERT_EQ(free().getTexts().size(), 2u);
    EXPECT_EQ(free().getTexts()[0].text_, textOf("hints/gate_open"));
    EXPECT_EQ(free().getTexts()[1].text_, textOf("hints/idle_well"));
    EXPECT_TRUE(askVisible());

    // Hiding every bubble, as a change of section does, leaves the banner's goals.
    mouse().react(LocationBubbleEvents::ShowMouseReactiveText(CrcString("hints/gate_open")));
    banner().react(LocationBubbleEvents::ShowNewGoalNotification(CrcString(goalGate)));
    // Sent through the machine, unlike the calls above, to show that one event reaches both the
    // floating remarks and the one at the mouse.
    post(game(), LocationBubbleEvents::ForceHideAllBubbles());
    game().step(0.0f);
    EXPECT_TRUE(free().getTexts().empty());
    EXPECT_FALSE(mouse().isTextShown());
    EXPECT_FALSE(mouse().getText().isVisible());
    EXPECT_EQ(banner().getTexts().size(), 1u);
    // A goal is still on the banner, yet the answer is no: the banner does not react to this
    // question.
    EXPECT_FALSE(askVisible());
}

TEST_F(LocationBubblesTest, WhetherARemarkShowsIsAnsweredByTheStateShowingIt)
{
    struct Case
    {
        const char* name;
        std::function<void()> prepare;
        bool visible;
    };
    const Case cases[] = {
        {"nothing shows", [] {}, false},
        {"a floating remark", [] { show("hints/idle_well"); }, true},
        {"a remark at the mouse",
         [] { mouse().react(LocationBubbleEvents::ShowMouseReactiveText(CrcString("hints/gate_open"))); }, true},
        {"a goal on the banner",
         [] { banner().react(LocationBubbleEvents::ShowNewGoalNotification(CrcString(goalGate))); }, false},
    };
    for (const Case& test : cases)
    {
        // Each case starts from an empty screen, and its remark is shown by the prepare step
        // without an update. A remark counts as visible from its show event on, even at alpha 0.
        SCOPED_TRACE(test.name);
        clearAll();
        test.prepare();
        EXPECT_EQ(askVisible(), test.visible);
    }
}

TEST_F(LocationBubblesTest, AMouseRemarkShowsBesideTheMouseInsideTheScreenAboveTheHudBarForItsTime)
{
    const MouseReactivesConfig& c = config().mouseReactives_;
    enum class Pulled
    {
        No,
        Leftwards,
        Rightwards,
        Down,
        Up
    };
    struct Case
    {
        const char* name;
        int x, y;
        Pulled pulled;
        // The mouse never stands left of the screen: only a displacement
        // to the left brings the remark past the left side.
        float displaceX;
    };
    // A copy, because c refers to the live record, whose displacement the loop overwrites.
    const float displaceX = c.mouseDisplace.x;
    const Case cases[] = {{"middle", 300, 400, Pulled::No, displaceX},
                          {"right edge", 1010, 400, Pulled::Leftwards, displaceX},
                          {"top edge", 300, 4, Pulled::Down, displaceX},
                          {"left edge", 5, 400, Pulled::Rightwards, -30.0f},
                          {"just above the HUD bar", 300, 725, Pulled::Up, displaceX},
                          {"on the HUD bar", 300, 740, Pulled::Up, displaceX}};
    constexpr float margin = MouseReactive::edgeMargin;
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        clearAll();
        config().mouseReactives_.mouseDisplace.x = test.displaceX;
        game().pushMouseMove(test.x, test.y);
        // A real step is needed to bring the mouse to the root. The game runs meanwhile, so
        // whatever remark it may have shown at the mouse is hidden again.
        game().step(frame);
        mouse().react(LocationBubbleEvents::ForceHideAllBubbles());
        // Read back from the root, as the state does, so the expected place starts from the same
        // numbers.
        const Vector2 at = game().root().getMousePos();
        mouse().react(LocationBubbleEvents::ShowMouseReactiveText(CrcString("hints/shards_missing")));
        ASSERT_TRUE(mouse().isTextShown());
        const SceneText& text = mouse().getText();
        EXPECT_EQ(text.getText(), fromUtf8(textOf("hints/shards_missing")));
        EXPECT_EQ(text.getFont(), FontMan::instance()->getFont(c.font.fontPath).get());
        const float width = text.getWidth();
        // The glyphs reach above and below the text's place.
        const Aabb drawn = text.getDrawnBounds();
        ASSERT_TRUE(drawn.isValid());
        const float wantedX = std::trunc(at.x) + c.mouseDisplace.x;
        const float wantedY = std::trunc(at.y) + c.mouseDisplace.y;
        // These four checks confirm that the unpulled place breaks just the limit the case is
        // about. A change of text, font or displacement that makes a case pointless then fails
        // here and does not pass unnoticed.
        ASSERT_EQ(wantedX + width + margin > 1024.0f, test.pulled == Pulled::Leftwards) << "a case of its kind";
        ASSERT_EQ(wantedX < margin, test.pulled == Pulled::Rightwards) << "a case of its kind";
        ASSERT_EQ(wantedY + drawn.min_.y < margin, test.pulled == Pulled::Down) << "a case of its kind";
        ASSERT_EQ(wantedY + drawn.max_.y + margin > MouseReactive::hudBarTop, test.pulled == Pulled::Up)
            << "a case of its kind";
        // The expected place is where the broken limit is just met. For a width of 200, that is
        // 1024 - 200 - 10 = 814 on the right and the margin of 10 on the left.
        const float x = test.pulled == Pulled::Leftwards    ? 1024.0f - width - margin
                        : test.pulled == Pulled::Rightwards ? margin
                                                            : wantedX;
        const float y = test.pulled == Pulled::Down ? margin - drawn.min_.y
                        : test.pulled == Pulled::Up ? MouseReactive::hudBarTop - margin - drawn.max_.y
                                                    : wantedY;
        EXPECT_EQ(text.getPosition(), Vector3(x, y, 0.0f));
    }
    config().mouseReactives_.mouseDisplace.x = displaceX;
    // A second remark starts the time again; then it goes without a fade.
    const int half = int(c.showTime / dt / 2.0f);
    // Half the time is used up before the second remark. If the timer were not restarted, the
    // count below would come to about half the show time.
    update(mouse(), half);
    mouse().react(LocationBubbleEvents::ShowMouseReactiveText(CrcString("hints/gate_open")));
    EXPECT_EQ(mouse().getText().getText(), fromUtf8(textOf("hints/gate_open")));
    const int frames = updateUntil(mouse(), [] { return !mouse().isTextShown(); });
    EXPECT_NEAR(frames * dt, c.showTime, 1.01f * dt);
    EXPECT_FALSE(mouse().getText().isVisible());
}

TEST_F(LocationBubblesTest, WhileTheGameIsPausedNoTextMovesFadesOrExpires)
{
    show("hints/idle_well");
    update(free(), 3);
    mouse().react(LocationBubbleEvents::ShowMouseReactiveText(CrcString("hints/gate_open")));
    banner().react(LocationBubbleEvents::ShowNewGoalNotification(CrcString(goalGate)));
    update(banner(), 3);
    post(game(), GameEvents::Pause());
    // The pause is delivered before the values below are read, so they cannot change through the
    // step itself.
    game().step(0.0f);

    // A copy of the record, so its timer keeps the value from the start of the pause. The node
    // pointer in it still leads to the live node.
    const FreeReactive::TextDesc remark = free().getTexts().front();
    const float remarkAlpha = remark.node_->getAlpha();
    const Vector3 remarkAt = remark.node_->getPosition();
    const float goalAlpha = banner().getTexts().front().node_->getAlpha();
    const std::optional<float> goalTimer = banner().getTexts().front().hideTimer_;
    // Two hundred updates are 10 seconds.
    update(free(), 200);
    update(mouse(), 200);
    update(banner(), 200);
    EXPECT_EQ(free().getTexts().front().node_->getAlpha(), remarkAlpha);
    EXPECT_EQ(free().getTexts().front().node_->getPosition(), remarkAt);
    EXPECT_EQ(free().getTexts().front().hideTimer_, remark.hideTimer_);
    EXPECT_TRUE(mouse().isTextShown());
    EXPECT_EQ(banner().getTexts().front().node_->getAlpha(), goalAlpha);
    EXPECT_EQ(banner().getTexts().front().hideTimer_, goalTimer);

    post(game(), GameEvents::Unpause());
    game().step(0.0f);
    update(free());
    // Rising alpha shows that time runs again. The remark had three updates before the pause, so
    // this needs an appearing time of more than 0.15 seconds.
    EXPECT_GT(free().getTexts().front().node_->getAlpha(), remarkAlpha);
}

TEST_F(LocationBubblesTest, GoalsComeUpOneAfterAnotherAndTheJournalsEffectFollowsTheLast)
{
    const NewGoalNotificationConfig& c = config().newGoalNotifications_;
    banner().react(LocationBubbleEvents::ShowNewGoalNotification(CrcString(goalGate)));
    // The same goal again while it is at the front is dropped, although neither has been updated
    // yet. The third has another text and is queued.
    banner().react(LocationBubbleEvents::ShowNewGoalNotification(CrcString(goalGate)));
    banner().react(LocationBubbleEvents::ShowNewGoalNotification(CrcString(goalDesk)));
    const std::deque<NewGoalNotification::TextDesc>& goals = banner().getTexts();
    ASSERT_EQ(goals.size(), 2u) << "the goal on screen is not queued again";
    EXPECT_EQ(banner().getHeader().getText(), fromUtf8(textOf(NewGoalNotification::headerTextId)));
    EXPECT_EQ(goals[0].node_->getText(), fromUtf8(textOf(goalGate)));

    const int shown = updateUntil(banner(), [&] { return goals.front().hiding_; });
    // Counts the front goal's time from its show event to the start of its fade.
    EXPECT_NEAR(shown * dt, c.appearingTime + c.hidingDelay, 1.01f * dt);
    EXPECT_EQ(goals[1].node_->getAlpha(), 0.0f) << "the second waits, unseen";
    ASSERT_GE(updateUntil(banner(), [&] { return goals.size() == 1; }), 0);
    deliverPosted();
    // The posted events are delivered first, since an effect still in the queue would go unnoticed
    // and the check would pass for the wrong reason.
    EXPECT_TRUE(GoalProbe::seen().empty()) << "a goal still shows";
    EXPECT_EQ(goals.front().node_->getText(), fromUtf8(textOf(goalDesk)));
    // The update that removes the first goal also lays out the second and sets the header to zero.
    // The second goal begins to appear one update later.
    EXPECT_EQ(banner().getHeader().getAlpha(), 0.0f) << "the header comes up with the next goal";
    update(banner());
    EXPECT_GT(goals.front().node_->getAlpha(), 0.0f);

    ASSERT_GE(updateUntil(banner(), [&] { return goals.empty(); }), 0);
    deliverPosted();
    const Vector2 start = config().journalUpdateVfx_.startPosition;
    // The whole list is compared, so a second effect would fail too. No goal lines are expected
    // because the goals were handed to the banner directly.
    EXPECT_EQ(GoalProbe::seen(), (std::vector<std::string>{"effect from " + std::to_string(std::lround(start.x)) + "," +
                                                           std::to_string(std::lround(start.y))}));
}

TEST_F(LocationBubblesTest, DuringATutorialStepTheGoalStaysUntilTheStepEnds)
{
    const NewGoalNotificationConfig& c = config().newGoalNotifications_;
    model().getTutorial().activate(100, 100, CrcString("tutorial/hint_bottle"), std::nullopt, std::nullopt, false);
    banner().react(LocationBubbleEvents::ShowNewGoalNotification(CrcString(goalGate)));
    // Three times a goal's whole life; without the tutorial step it would be long gone. It has
    // appeared in full, as the step holds back the countdown and not the appearing.
    update(banner(), int((c.appearingTime + c.hidingDelay + c.hidingTime) / dt) * 3);
    ASSERT_EQ(banner().getTexts().size(), 1u);
    EXPECT_FALSE(banner().getTexts().front().hiding_);
    EXPECT_EQ(banner().getTexts().front().node_->getAlpha(), 1.0f);

    model().getTutorial().resetActive();
    const int frames = updateUntil(banner(), [] { return banner().getTexts().front().hiding_; });
    // The appearing time is counted again although the goal already stands at full alpha, because
    // the timer had not moved at all during the step.
    EXPECT_NEAR(frames * dt, c.appearingTime + c.hidingDelay, 1.01f * dt) << "the whole time was held";
}

TEST_F(LocationBubblesTest, HidingTheCurrentGoalActsOnlyOnAGoalThatIsNotHidingYet)
{
    struct Case
    {
        const char* name;
        std::function<void()> prepare;
    };
    const auto showGoal = [] { banner().react(LocationBubbleEvents::ShowNewGoalNotification(CrcString(goalGate))); };
    const Case cases[] = {
        {"no goal", [] {}},
        {"a goal appearing",
         [&] {
             showGoal();
             update(banner(), 2);
         }},
        {"a goal hiding",
         [&] {
             showGoal();
             update(banner(), 2);
             banner().react(LocationBubbleEvents::HideCurrentNewGoalNotification());
             update(banner());
         }},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        clearAll();
        test.prepare();
        // Taken after the preparation and before the second request, so the fade below can be
        // measured from it.
        const float alpha = banner().getTexts().empty() ? 0.0f : banner().getTexts().front().node_->getAlpha();
        game().log().clear();
        banner().react(LocationBubbleEvents::HideCurrentNewGoalNotification());
        // Asking to hide a goal whose timer is already cleared must stop in the event handler. If
        // it got through to the start of the hide, the check there would log an error.
        EXPECT_EQ(Harness::errors(game()), "") << "a failed check";
        if (banner().getTexts().empty())
            continue;
        EXPECT_TRUE(banner().getTexts().front().hiding_);
        // The fade goes on from where the goal stood, appearing or already fading.
        update(banner());
        // With both times at 0.5, two updates of appearing bring alpha to 0.2, and the first of
        // the fade takes it to 0.1. The alpha must outlast this step, or the goal would be gone
        // before it is read.
        EXPECT_NEAR(banner().getTexts().front().node_->getAlpha(),
                    alpha - dt / config().newGoalNotifications_.hidingTime, 1e-4f);
    }
}

// Pixels of a colour that a frame drew and another did not, as a box.
struct PixelBox
{
    // The limits start inverted, the near sides far out and the far sides at -1, so the first
    // pixel sets all four. An empty box therefore has meaningless middles; test empty() first.
    int left = 1 << 20, top = 1 << 20, right = -1, bottom = -1;
    int count = 0;
    bool empty() const { return count == 0; }
    float middleX() const { return 0.5f * float(left + right); }
    float middleY() const { return 0.5f * float(top + bottom); }
};

bool near(std::uint32_t argb, std::uint32_t colour, int tolerance)
{
    // Compares the three low bytes one by one and ignores the top one, which holds alpha. With a
    // tolerance of 10, 0xF0 and 0xFA still match.
    for (int shift : {0, 8, 16})
        if (std::abs(int((argb >> shift) & 0xFF) - int((colour >> shift) & 0xFF)) > tolerance)
            return false;
    return true;
}

PixelBox newPixels(const GameHarness::Frame& before, const GameHarness::Frame& after, std::uint32_t colour,
                   int tolerance = 10)
{
    // A pixel that had the colour before is left out, so scenery of the same shade does not widen
    // the box. The loops follow the size of the second frame, which the first has to match.
    PixelBox box;
    for (std::uint32_t y = 0; y < after.height; ++y)
        for (std::uint32_t x = 0; x < after.width; ++x)
            if (near(after.pixel(x, y), colour, tolerance) && !near(before.pixel(x, y), colour, tolerance))
            {
                box.left = std::min(box.left, int(x));
                box.right = std::max(box.right, int(x));
                box.top = std::min(box.top, int(y));
                box.bottom = std::max(box.bottom, int(y));
                ++box.count;
            }
    return box;
}

// The header and the name side by side, centred on the configured point,
// each at its own height, as the fonts measure them.
TEST_F(LocationBubblesTest, TheBannerSetsHeaderAndNameSideBySideAroundItsCentre)
{
    const NewGoalNotificationConfig& c = config().newGoalNotifications_;
    // The scenery without the banner, taken before the goal is shown so that the later frame
    // differs by what the banner draws.
    const GameHarness::Frame before = game().captureFrame(0.0f);
    ASSERT_EQ(before.width, 1024u);
    banner().react(LocationBubbleEvents::ShowNewGoalNotification(CrcString(goalDesk)));
    // Waits for full scale, because gap and centre match the configured values only for unscaled
    // text. The banner is not yet hiding then, so the header does not change size either.
    ASSERT_GE(updateUntil(banner(), [] { return banner().getHeader().getScale() >= 1.0f; }), 0);
    const GameHarness::Frame after = game().captureFrame(0.0f);

    const PixelBox header = newPixels(before, after, c.header.font.color);
    const PixelBox name = newPixels(before, after, c.name.font.color);
    ASSERT_FALSE(header.empty());
    ASSERT_FALSE(name.empty());
    EXPECT_LT(header.right, name.left) << "side by side";
    // Measured between glyph pixels, while the layout works with text widths; the few pixels of
    // tolerance make up for the space around the outer glyphs.
    const float gap = float(name.left - header.right);
    EXPECT_NEAR(gap, c.headerToNameOffsetX, 6.0f);
    EXPECT_NEAR(0.5f * float(header.left + name.right), c.center.x, 4.0f);
    // Each line's box is centred at its block's height, so its glyphs are too,
    // give or take what the font's ascent and descent leave.
    EXPECT_NEAR(header.middleY(), c.center.y + c.header.offsetY, 8.0f);
    EXPECT_NEAR(name.middleY(), c.center.y + c.name.offsetY, 8.0f);
}

TEST_F(LocationBubblesTest, AFloatingRemarkIsDrawnWhereItFloatsAndNowhereElse)
{
    const std::uint32_t colour = config().commonReactives_.font.color;
    const GameHarness::Frame before = game().captureFrame(0.0f);
    ASSERT_EQ(before.width, 1024u);
    const Vector3 place(200.0f, 300.0f, 0.0f);
    show("hints/idle_well", std::nullopt, place);
    ASSERT_GE(updateUntil(free(), [] { return free().getTexts().front().floating_; }), 0);
    // Four more updates let the remark drift and its wave build up, so the drawn pixels are
    // checked against a moved node and not the place asked for.
    update(free(), 4);
    const SceneTextEx& node = *free().getTexts().front().node_;
    const GameHarness::Frame after = game().captureFrame(0.0f);
    const PixelBox drawn = newPixels(before, after, colour);
    // A handful of stray pixels could fit in the box by chance, so a fair amount of text must have
    // been drawn before the box means anything.
    ASSERT_GT(drawn.count, 200) << "no text drawn";
    // Within the glyphs' box around the node, widened by the wave and the scale.
    const Aabb box = node.getDrawnBounds();
    // The current scale, not the largest, since these are pixels of the present frame. The
    // amplitude is added because character offsets are not counted in the glyph box.
    const float scale = node.getScale();
    const float slack = config().commonReactives_.charactersOffsetAmplitude + 2.0f;
    const Vector3& at = node.getPosition();
    EXPECT_GE(drawn.left, at.x + box.min_.x * scale - slack);
    EXPECT_LE(drawn.right, at.x + box.max_.x * scale + slack);
    EXPECT_GE(drawn.top, at.y + box.min_.y * scale - slack);
    EXPECT_LE(drawn.bottom, at.y + box.max_.y * scale + slack);
}

// A remark a script shows with no place given floats up, not at the mouse.
TEST_F(LocationBubblesTest, ARemarkAScriptShowsWithoutAPlaceFloatsUp)
{
    const std::string remark = textOf("hints/gate_open");
    // Looks the remark up on each call and returns null when it is absent. The pointer leads into
    // the deque, which game steps may change, so it must not be kept across them.
    const auto shown = [&]() -> const FreeReactive::TextDesc* {
        for (const FreeReactive::TextDesc& text : free().getTexts())
            if (text.text_ == remark)
                return &text;
        return nullptr;
    };
    Harness::gameState(game()).getScriptContext().executeLuaScriptFromString("showReactiveText('hints/gate_open')");
    ASSERT_TRUE(LocationPlay::stepUntil(
        game(), [&] { return shown() && shown()->floating_; }, 30))
        << "no remark floats";
    const float y = shown()->node_->getPosition().y;
    game().step(frame, 5);
    ASSERT_TRUE(shown());
    // Y grows downwards, so a smaller value is higher on the screen. This relies on the configured
    // drift pointing up.
    EXPECT_LT(shown()->node_->getPosition().y, y) << "it floats up";
    EXPECT_FALSE(mouse().isTextShown()) << "not at the mouse";
}

// A script adds a goal marker; the journal button hands the goal to the
// banner, which shows its name and, once it has gone, asks for the effect.
TEST_F(LocationBubblesTest, AGoalAScriptAddsComesUpOnTheBannerAndTheEffectFollows)
{
    Harness::gameState(game()).getScriptContext().executeLuaScriptFromString(
        "enableMap('present_days') addMapMarker('present_days', 'goal_gate')");
    const std::wstring name = fromUtf8(textOf(goalGate));
    // Asks for full alpha as well as the name, so the wait ends with the goal fully shown and not
    // merely queued.
    const auto goalShown = [&] {
        return !banner().getTexts().empty() && banner().getTexts().front().node_->getText() == name &&
               banner().getTexts().front().node_->getAlpha() >= 1.0f;
    };
    ASSERT_TRUE(LocationPlay::stepUntil(game(), goalShown, 30)) << "no banner";
    // Compares the whole list: the goal was announced once, and no effect has been posted while it
    // shows.
    EXPECT_EQ(GoalProbe::seen(), (std::vector<std::string>{std::string("goal ") + goalGate}));
    ASSERT_TRUE(LocationPlay::stepUntil(
        game(), [] { return banner().getTexts().empty(); }, 100));
    // The effect is posted in the update that empties the queue, so a step without time makes sure
    // it has been delivered to the probe.
    game().step(0.0f);
    const Vector2 start = config().journalUpdateVfx_.startPosition;
    EXPECT_EQ(GoalProbe::seen().back(),
              "effect from " + std::to_string(std::lround(start.x)) + "," + std::to_string(std::lround(start.y)));
    EXPECT_EQ(GoalProbe::seen().size(), 2u);
    // The marker belongs to the game's state, which clearAll does not touch, so it is taken off
    // here for the tests that share this game.
    Harness::gameState(game()).getScriptContext().executeLuaScriptFromString(
        "removeMapMarker('present_days', 'goal_gate', true)");
}

// The yard's idle script, through the script function, floats its remark from the well.
TEST_F(LocationBubblesTest, TheYardsIdleScriptFloatsItsRemarkFromTheWell)
{
    const std::string idle = textOf("hints/idle_well");
    const auto shown = [&]() -> const FreeReactive::TextDesc* {
        for (const FreeReactive::TextDesc& text : free().getTexts())
            if (text.text_ == idle)
                return &text;
        return nullptr;
    };
    ASSERT_TRUE(LocationPlay::stepUntil(
        game(), [&] { return shown() != nullptr; }, 400))
        << "nothing after idling";
    // Still appearing, so drift has not begun and the position can be compared exactly with the
    // place the script gave.
    ASSERT_FALSE(shown()->floating_);
    EXPECT_EQ(shown()->node_->getPosition(), Vector3(260.0f, 470.0f, 0.0f));
}

// A game of its own: the hook, once held, stays held.
class YardIdleTest : public LocationPlay::GameSuite
{
};

TEST_F(YardIdleTest, TheWellGlintsOnlyWhileTheHookLiesInIt)
{
    const std::string idle = textOf("hints/idle_well");
    // The state may not be active while the game steps, so the pointer is tested before its texts
    // are searched.
    const auto glints = [&] {
        const auto* free = active<FreeReactive>(game());
        return free && std::any_of(free->getTexts().begin(), free->getTexts().end(),
                                   [&](const FreeReactive::TextDesc& text) { return text.text_ == idle; });
    };
    // Proves first that the remark comes within this many steps. Without that, the same limit at
    // the end would say nothing about why it stays away.
    ASSERT_TRUE(LocationPlay::stepUntil(game(), glints, 400)) << "nothing shown after idling";
    // The remark on screen has to go before the hook is taken, or the last wait would find it at
    // once.
    post(game(), LocationBubbleEvents::ForceHideAllBubbles());
    game().step(frame);
    ASSERT_FALSE(glints());
    Harness::gameState(game()).getModel().getInventory().addItem("hook");
    // The same wait as before with one thing changed, the hook in the inventory, so a remark
    // missing now is down to that.
    EXPECT_FALSE(LocationPlay::stepUntil(game(), glints, 400)) << "the well glints with the hook taken";
}
}
