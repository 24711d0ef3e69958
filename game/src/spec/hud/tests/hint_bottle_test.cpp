// The product's hint bottle in the running game over the sample yard, stepped
// with a fixed time step: its charge picture, lamp and particles, the hover
// sound, interference, the outcomes of a click, the flights along the
// configured paths with their notices, the exit arrow and the tooltip.
#include "game/src/fsm/fsm_game_script_context.h"
#include "game/src/fsm/hud/hints_open.h"
#include "game/src/fsm/location/location_events.h"
#include "game/src/fsm/location/tests/location_play.h"
#include "game/src/fx/particles_start_stop.h"
#include "game/src/gamecore/hint_records.h"
#include "game/src/gamecore/hint_vfx_callback.h"
#include "engine/internals/math/func_arc2d.h"
#include "engine/internals/math/func_catmull_rom.h"
#include "engine/internals/math/func_lerp.h"
#include "game/src/spec/gamecore/spec_model.h"
#include "game/src/spec/hud/hints.h"
#include "game/src/spec/root.h"
#include "game/src/spec/spec_fsm_config.h"
#include "game/testing/player/hud_sections_view.h"

#include "engine/internals/engine/gui/gui_manager.h"
#include "engine/internals/engine/gui/renderable_widget.h"
#include "engine/internals/engine/gui/widget.h"
#include "engine/internals/engine/scene_object2d.h"
#include "engine/internals/engine/texture.h"
#include "engine/internals/engine/texture_inst.h"
#include "fini/reaction.h"
#include "fini/state_registration.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace HintBottleTesting
{
using namespace FsmStates::HudStates;
using LocationPlay::active;
using Lines = std::vector<std::string>;

// Beside the gameplay's regions: what the bottle asks of others.
class BottleProbe : public Fini::DefaultState<FsmStates::Gameplay, BottleProbe, FsmStates::Gameplay::regionCount + 3>
{
public:
    // The list is a function's static, so tests read and clear it without finding the probe's
    // instance. It outlives a single test, which is why the fixture empties it before each one.
    static Lines& seen()
    {
        static Lines lines;
        return lines;
    }

    static void declare(Fini::StateDesc& desc)
    {
        // An event type must be listed here as well as having its react overload below, or the
        // probe is not told of it.
        Fini::addReactions<BottleProbe, HudEvents::HintRequested, LocationBubbleEvents::ShowFreeReactiveText,
                           FsmEvents::Callbacks::IngameHintUseFailed, FsmEvents::Callbacks::IngameTransitHintUsed>(
            desc);
    }

    Fini::Result react(const HudEvents::HintRequested&) { return note("requested"); }
    Fini::Result react(const LocationBubbleEvents::ShowFreeReactiveText& event)
    {
        // The suffix records that the text carries a hide delay, so a text "x" with one becomes
        // "text x timed" and an untimed bubble would fail the comparison.
        return note("text " + event.textId.text + (event.hideDelay ? " timed" : ""));
    }
    Fini::Result react(const FsmEvents::Callbacks::IngameHintUseFailed&) { return note("failed sound"); }
    Fini::Result react(const FsmEvents::Callbacks::IngameTransitHintUsed&) { return note("transit notice"); }

private:
    static Fini::Result note(std::string line)
    {
        seen().push_back(std::move(line));
        // Unhandled keeps the probe an observer: the request it has noted still goes on to the
        // states that answer it.
        return Fini::Result::unhandled();
    }
};

const Fini::StateRegistration<BottleProbe> bottleProbeRegistration;

// A party told about its flight; it may drop every flight when told it arrived.
struct Listener : HintVfxCallback
{
    // The list is held by reference and written to even by the destructor, so it must be declared
    // before the listener and outlive it.
    explicit Listener(Lines& lines) : lines(lines) {}
    ~Listener() override { lines.push_back("deleted"); }
    void onHintVfxFlyFinished(std::int32_t id) override
    {
        lines.push_back("arrived " + std::to_string(id));
        if (dropOnArrival)
            dropOnArrival();
    }
    void onHintVfxLinger(std::int32_t id, const Vector2&) override
    {
        // Lingering is told frame after frame, so a repeat of the last line is dropped: three
        // calls in a row for id 7 leave one "linger 7". A different line in between would let it
        // be recorded again.
        if (lines.empty() || lines.back() != "linger " + std::to_string(id))
            lines.push_back("linger " + std::to_string(id));
    }
    void onBeforeDeleteHintVfx(std::int32_t id) override
    {
        // The line is written before the drop runs, so if dropping from inside this call led to a
        // second notice, it would show up as a second line.
        lines.push_back("before delete " + std::to_string(id));
        if (dropOnDelete)
            dropOnDelete();
    }

    Lines& lines;
    std::function<void()> dropOnArrival;
    std::function<void()> dropOnDelete;
};

class HintBottleTest : public LocationPlay::GameSuite
{
protected:
    // The game is reached through static helpers and carries over from test to test, so the bottle
    // is brought to a known state first: enabled, empty, without refill or interference, shown,
    // with no flight and no pointer over it. The probe and the log are cleared last, since these
    // very steps may write to them.
    void SetUp() override
    {
        model().setHintBottleEnabled(true);
        // With refill off the charge changes only when a test changes it, so exact values can be
        // compared after any number of steps.
        model().setHintAutoRefill(false);
        model().setHintBottleInterference(false);
        model().setHintProgress(0.0f);
        Harness::post(game(), HudEvents::ShowHints(true));
        away();
        game().step(frame);
        ASSERT_NE(active<HintsOpen>(game()), nullptr);
        process(HudEvents::ForceHideAllHintVfx());
        process(HudEvents::NotifyHintUsed());
        // Twenty frames let what the reset started, such as a lamp fading out, move on before the
        // test begins.
        game().step(frame, 20);
        BottleProbe::seen().clear();
        game().log().clear();
    }

    void TearDown() override
    {
        // Any error left in the log fails the test, so a test that provokes one on purpose has to
        // check it and clear the log before it ends.
        EXPECT_EQ(Harness::errors(game()), "");
        model().setHintBottleInterference(false);
        away();
        process(HudEvents::ForceHideAllHintVfx());
        game().step(frame);
    }

    static constexpr float frame = LocationPlay::frame;
    static Gamecore::SpecModel& model()
    {
        // The cast is unchecked and relies on the running game having been built with this
        // product's model.
        return static_cast<Gamecore::SpecModel&>(active<FsmStates::Hud>(game())->getModel());
    }
    // Dereferenced without a test for null: the hints state must be active, which the fixture's
    // assertion on the open state establishes.
    static Hints& hints() { return *active<Hints>(game()); }
    static const SpecFsmConfig& config() { return active<FsmStates::Root>(game())->getSpecConfig(); }
    static Gui::Widget& widget(const char* id)
    {
        Gui::Widget* found = active<FsmStates::Hud>(game())->getGui().getRootWidget().findWidget(CrcString(id), false);
        EXPECT_NE(found, nullptr) << id;
        return *found;
    }
    // Casting to a reference throws when the widget cannot be drawn, so a wrong id does not pass
    // as a zero alpha.
    static float alpha(const char* id) { return dynamic_cast<Gui::RenderableWidget&>(widget(id)).getAlpha(); }
    template <class E>
    static void process(const E& event)
    {
        game().root().getFsm().processEvent(event);
    }
    // Adds a whole charge whatever the bottle holds. On top of 0.4 the picture still ends at scale
    // 1, not 1.4.
    static void fill() { process(HudEvents::IncrementHintProgress(1.0f)); }
    static void over()
    {
        // Aims at the middle of the button as laid out, then steps one frame so that the hover has
        // been taken by the time the helper returns.
        const Harness::LayoutPoint point = Harness::middleOf(widget(HintsBase::hintButtonName));
        game().pushMouseMove(point.x, point.y);
        game().step(frame);
    }
    // This only queues the move; unlike its counterpart it takes no step, so the caller must step
    // before checking that the hover has ended.
    static void away() { game().pushMouseMove(500, 300); }
    static bool playing(std::optional<int> sound)
    {
        // An empty id counts as not playing, so the result of getHoverSound can be passed in
        // directly.
        return sound && active<FsmStates::Root>(game())->isSfxPlaying(*sound);
    }
    // Call it only while exactly one flight exists. The reference points into the bottle's list
    // and ends with the flight, so tests use it at once and ask again after a step.
    static const HintVfx& onlyFlight()
    {
        EXPECT_EQ(hints().getFlights().size(), 1u);
        return hints().getFlights().front();
    }
    // Drops the z, so positions compare in the plane of the screen alone.
    static Vector2 at(const SceneNode& node) { return {node.getPosition().x, node.getPosition().y}; }
};

TEST_F(HintBottleTest, TheChargeGrowsThePictureAndAFullBottleLightsItsLampThenSwapsItsParticles)
{
    process(HudEvents::IncrementHintProgress(0.4f));
    EXPECT_FLOAT_EQ(widget("hint_charged").getScale(), 0.4f);
    EXPECT_FALSE(widget("hint_lamp_on").isVisible());
    EXPECT_FALSE(widget("hint_fx_refill").isVisible());

    fill();
    EXPECT_FLOAT_EQ(widget("hint_charged").getScale(), 1.0f);
    EXPECT_TRUE(widget("hint_fx_refill").isVisible()) << "the refill particles at once";
    EXPECT_FALSE(widget("hint_fx_ready").isVisible());
    // The lamp fades in over its time; the refill particles give way to the
    // ready ones once their time is up.
    const HintsLampConfig& lamp = config().hintsLamp_;
    // The checks below need this order: the particles must swap while the lamp is still fading in,
    // or its alpha would already be 1 at the first sample.
    ASSERT_LT(lamp.particlesSwitchTime, lamp.fadeTime);
    game().step(lamp.particlesSwitchTime * 0.5f);
    // The alpha grows linearly. With a switch at 0.4 s and a fade of 1 s, half the switch time is
    // 0.2 s and the alpha is expected to be 0.2.
    EXPECT_NEAR(alpha("hint_lamp_on"), 0.5f * lamp.particlesSwitchTime / lamp.fadeTime, 0.02f);
    EXPECT_TRUE(widget("hint_fx_refill").isVisible());
    // The extra hundredth of a second carries the clock past the switch, so the check does not
    // hang on rounding exactly at it.
    game().step(lamp.particlesSwitchTime * 0.5f + 0.01f);
    EXPECT_FALSE(widget("hint_fx_refill").isVisible());
    EXPECT_TRUE(widget("hint_fx_ready").isVisible());
    game().step(lamp.fadeTime);
    EXPECT_FLOAT_EQ(alpha("hint_lamp_on"), 1.0f);

    // The bottle is already full here, so this adds no new charge and must not start the refill
    // particles again.
    fill();
    game().step(frame);
    EXPECT_FALSE(widget("hint_fx_refill").isVisible()) << "a charge plays the refill particles once";

    process(HudEvents::NotifyHintUsed());
    EXPECT_FALSE(widget("hint_fx_ready").isVisible());
    bool usedEffect = false;
    // The used effect is recognised by its particles component on the widget's node, as this burst
    // is started by attaching one and not by showing the widget.
    for (SceneNodeComponent* component : widget("hint_fx_used").getSceneNode().getComponents())
        usedEffect = usedEffect || dynamic_cast<Fx::ParticlesStartStop*>(component);
    EXPECT_TRUE(usedEffect);
    // The lamp goes out over the same time it takes to light, and the added frame lets it be
    // hidden after its alpha has reached zero.
    game().step(lamp.fadeTime + frame);
    EXPECT_FALSE(widget("hint_lamp_on").isVisible());
}

// The loop sound plays only over a full bottle; interference stops it with
// the loop picture while the pointer stays, and lifting it brings both back.
TEST_F(HintBottleTest, HoverPlaysItsLoopOverAFullBottleAndInterferenceTakesItAwayUntilLifted)
{
    over();
    EXPECT_TRUE(hints().isHover());
    EXPECT_FALSE(hints().getHoverSound()) << "an empty bottle stays quiet";
    fill();
    ASSERT_TRUE(hints().getHoverSound());
    // The id is copied because the bottle gives up its own as soon as interference begins, while
    // the sound itself still has to be followed until it has faded.
    const int sound = *hints().getHoverSound();
    EXPECT_EQ(active<FsmStates::Root>(game())->getSfxName(sound), "sound/sfx/ui/sfx_hint_ready");
    game().step(1.0f);
    EXPECT_TRUE(playing(sound));
    EXPECT_TRUE(widget("hint_button_hover_loop").isVisible());

    model().setHintBottleInterference(true);
    game().step(frame);
    EXPECT_TRUE(hints().isHover()) << "the pointer is still there";
    // The bottle lets go of the id within one frame, but the sound is given a second to fade,
    // which is why it is checked only after the next step.
    EXPECT_FALSE(hints().getHoverSound());
    game().step(1.0f);
    EXPECT_FALSE(playing(sound)) << "faded out";
    EXPECT_FALSE(widget("hint_button_hover_loop").isVisible());
    EXPECT_TRUE(widget("hint_button_interference_loop").isVisible());

    model().setHintBottleInterference(false);
    game().step(1.0f);
    // The id is asked for anew, since the loop that comes back need not have the id of the one
    // that was faded out.
    EXPECT_TRUE(playing(hints().getHoverSound()));
    EXPECT_TRUE(widget("hint_button_hover_loop").isVisible());
    EXPECT_FALSE(widget("hint_button_interference_loop").isVisible());

    away();
    game().step(frame);
    EXPECT_FALSE(hints().getHoverSound());
}

TEST_F(HintBottleTest, AClickAsksForAHintOnlyFromAFullBottleFreeOfInterference)
{
    struct Case
    {
        const char* name;
        bool interference;
        float charge;
        Lines seen;
    };
    const std::string disabled = std::string("text ") + Hints::hintDisabledMessage + " timed";
    const std::string notCharged = std::string("text ") + Hints::hintNotChargedMessage + " timed";
    // Interference is tested before the charge: the full and the empty bottle get the same message
    // under it, and neither the request nor the failure sound. Without it a bottle at 0.5 gives
    // the sound first and then the message.
    const Case cases[] = {
        {"full", false, 1.0f, {"requested"}},
        {"not full", false, 0.5f, {"failed sound", notCharged}},
        {"full under interference", true, 1.0f, {disabled}},
        {"empty under interference", true, 0.0f, {disabled}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        model().setHintBottleInterference(c.interference);
        model().setHintProgress(c.charge);
        // One frame lets the bottle take over the values set on the model. The probe is cleared
        // after it, so that what is compared comes from the click alone.
        game().step(frame);
        BottleProbe::seen().clear();
        Harness::click(game(), widget(HintsBase::hintButtonName));
        game().step(frame);
        EXPECT_EQ(BottleProbe::seen(), c.seen);
        // A hint asked for is answered by the location; the bottle is emptied again.
        process(HudEvents::ForceHideAllHintVfx());
        // Without this the hint granted in the first case would leave its flight and its charge
        // behind for the next one.
        process(HudEvents::NotifyHintUsed());
        away();
        game().step(frame);
    }
}

// The path of a flight from the Part's rules, with the configured limits:
// straight from a given start or where the two limit tests agree, else a
// Catmull-Rom curve bowed by the configured offset.
TEST_F(HintBottleTest, FlightsFollowTheStraightOrCurvedPathTheirTargetCalls)
{
    const FlyVfxConfig& fly = config().hintsVfx_;
    const float minX = fly.directShotMinX;
    const float maxY = fly.directShotMaxY;
    const Vector2 bottle = fly.startPosition;
    // Works out the middle of the expected curve independently of the bottle. The two outer
    // control points are the ends shifted to the same side, so the curve between the ends bows
    // towards the other side. The target must differ from the bottle's position, or the normal
    // would have no length to divide by.
    const auto curve = [&](Vector2 target) {
        const Vector2 d = target - bottle;
        // Turning the direction by a right angle gives the normal. For a target 30 right of the
        // bottle and 40 below it, (30, 40) has length 50 and gives (0.8, -0.6).
        Vector2 n(d.y, -d.x);
        n /= n.length();
        // Picks one of the two normals by the target's side: at or right of the limit its y must
        // not be negative, left of it its x must not be positive. Right of the limit, (0.8, -0.6)
        // therefore becomes (-0.8, 0.6).
        if ((target.x >= minX && n.y < 0.0f) || (target.x < minX && n.x > 0.0f))
            n = -n;
        const float k = fly.catmullRomExtraPointsOffset;
        return Math::FuncCatmullRom<Vector2>(bottle + n * k, bottle, target, target + n * k)(0.5f);
    };
    struct Case
    {
        const char* name;
        std::optional<Vector2> start;
        Vector2 target;
        Vector2 halfway;
    };
    const Vector2 given(300.0f, 100.0f);
    // The targets are placed around the limits, whatever their configured values. With limits of
    // 400 and 500, (600, 300) passes both tests and (360, 560) fails both, so both fly straight;
    // (700, 560) and (360, 200) pass one each and are curved. The last case repeats a curved
    // target to show that a given start overrides the rule.
    const Case cases[] = {
        {"right and high: straight", std::nullopt, {minX + 200.0f, maxY - 200.0f}, {}},
        {"left and low: straight", std::nullopt, {minX - 40.0f, maxY + 60.0f}, {}},
        {"right and low: curved", std::nullopt, {minX + 300.0f, maxY + 60.0f}, curve({minX + 300.0f, maxY + 60.0f})},
        {"left and high: curved", std::nullopt, {minX - 40.0f, maxY - 300.0f}, curve({minX - 40.0f, maxY - 300.0f})},
        {"a start of its own: straight", given, {minX + 300.0f, maxY + 60.0f}, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        process(HudEvents::PlayHintVfx(c.start, c.target));
        const Vector2 start = c.start.value_or(bottle);
        // An unset halfway point marks a straight path, whose middle is worked out here from the
        // start that the case really uses.
        const Vector2 halfway = c.halfway == Vector2() ? Math::FuncLerp<Vector2>(start, c.target)(0.5f) : c.halfway;
        EXPECT_NEAR((at(*onlyFlight().node) - start).length(), 0.0f, 0.5f);
        // Halfway is where a straight and a curved path can be told apart, since both share their
        // start and their end.
        game().step(fly.moveTime * 0.5f);
        EXPECT_NEAR((at(*onlyFlight().node) - halfway).length(), 0.0f, 0.5f);
        game().step(fly.moveTime * 0.5f);
        // The flight has arrived but is still listed, because its final effect lingers at the
        // target.
        EXPECT_NEAR((at(*onlyFlight().node) - c.target).length(), 0.0f, 0.5f);
        // The next case expects a single flight, so the lingering one has to go first.
        process(HudEvents::ForceHideAllHintVfx());
    }
    const auto path = std::make_shared<Math::FuncLerp<Vector2>>(Vector2(10.0f, 20.0f), Vector2(110.0f, 20.0f));
    process(HudEvents::PlayHintVfx(path));
    // A quarter of the way from x 10 to x 110 is 10 + 0.25 * 100 = 35, with y unchanged. The given
    // curve is timed by the same move time as the bottle's own paths.
    game().step(fly.moveTime * 0.25f);
    EXPECT_NEAR((at(*onlyFlight().node) - Vector2(35.0f, 20.0f)).length(), 0.0f, 0.5f) << "a path of its own";
}

TEST_F(HintBottleTest, TheTargetHearsOfArrivalThenPositionsThenDeletionAndADropTellsOnlyTheDeletion)
{
    struct Case
    {
        const char* name;
        // Skipping the final effect removes the lingering, so the deletion follows the arrival
        // directly.
        bool skipFinalVfx;
        // How the flight ends early, if it does: after half its time, or when
        // the target, told of the arrival, drops every flight.
        std::function<void()> drop;
        // Chooses who calls the drop: the listener from inside its arrival notice when true, the
        // test itself after half the flight when false.
        bool dropOnArrival;
        Lines seen;
        // The target drops every flight again when told of the deletion.
        bool dropOnDelete = false;
    };
    const Case cases[] = {
        {"to the end", false, nullptr, false, {"arrived 7", "linger 7", "before delete 7"}},
        {"without final effects", true, nullptr, false, {"arrived 7", "before delete 7"}},
        {"dropped by force", false, [] { process(HudEvents::ForceHideAllHintVfx()); }, false, {"before delete 7"}},
        {"dropped by a section change",
         false,
         [] { process(GameplayEvents::NotifySectionChanging()); },
         false,
         {"before delete 7"}},
        {"dropped by a location change",
         false,
         [] { process(GameplayEvents::NotifyLocationChanged()); },
         false,
         {"before delete 7"}},
        {"dropped by its target on arrival",
         false,
         [] { process(HudEvents::ForceHideAllHintVfx()); },
         true,
         {"arrived 7", "before delete 7"}},
        {"dropped again by its target on deletion",
         false,
         [] { process(HudEvents::ForceHideAllHintVfx()); },
         false,
         {"before delete 7"},
         true},
    };
    const float moveTime = config().hintsVfx_.moveTime;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Lines seen;
        Listener listener(seen);
        // Dropping from inside a notice removes flights while the bottle is still working through
        // them. The deletion must still be told, and told once.
        if (c.dropOnArrival)
            listener.dropOnArrival = c.drop;
        // Here the same drop is used twice: the test calls it below, and the listener calls it
        // again while that first drop is telling it of the deletion. One "before delete 7" shows
        // that the nested call finds nothing more to tell.
        if (c.dropOnDelete)
            listener.dropOnDelete = c.drop;
        HudEvents::PlayHintVfx event(std::nullopt, Vector2(500.0f, 300.0f), &listener, 7);
        event.skipFinalVfx_ = c.skipFinalVfx;
        process(event);
        // Half the time keeps the flight in the air, so a drop made now must produce no arrival
        // line.
        game().step(moveTime * 0.5f);
        if (c.drop && !c.dropOnArrival)
            c.drop();
        // Waiting for the list to empty also means that no flight is left to call the listener
        // when it goes out of scope at the end of the case.
        ASSERT_TRUE(LocationPlay::stepUntil(
            game(), [] { return hints().getFlights().empty(); }, 100));
        EXPECT_EQ(seen, c.seen);
    }
}

TEST_F(HintBottleTest, AManagedTargetGoesWithItsFlight)
{
    Lines seen;
    // The listener is on the heap because the managed flag set below hands its deletion to the
    // flight; one on the stack must not be passed that way.
    HudEvents::PlayHintVfx event(std::nullopt, Vector2(500.0f, 300.0f), new Listener(seen), 3);
    event.managedCallback_ = true;
    event.skipFinalVfx_ = true;
    process(event);
    ASSERT_TRUE(LocationPlay::stepUntil(
        game(), [] { return hints().getFlights().empty(); }, 100));
    // The order matters: the listener is still called for the deletion notice and destroyed after
    // it.
    EXPECT_EQ(seen, (Lines{"arrived 3", "before delete 3", "deleted"}));
}

// The arrival frame tells only the arrival; the effect lingers from the next.
TEST_F(HintBottleTest, LingeringIsToldFromTheFrameAfterTheArrival)
{
    Lines seen;
    Listener listener(seen);
    process(HudEvents::PlayHintVfx(std::nullopt, Vector2(500.0f, 300.0f), &listener, 9));
    // A single step of exactly the move time ends the flight on this frame, with no time left over
    // for the lingering to begin.
    game().step(config().hintsVfx_.moveTime);
    EXPECT_EQ(seen, Lines{"arrived 9"});
    game().step(frame);
    EXPECT_EQ(seen, (Lines{"arrived 9", "linger 9"}));
    process(HudEvents::ForceHideAllHintVfx());
}

// A listener destroyed while its effect flies, or while it lingers after the
// arrival, hears nothing more and the effect ends as usual; a managed link to
// a listener destroyed elsewhere does not delete it a second time.
TEST_F(HintBottleTest, AListenerDestroyedWhileItsEffectFliesOrLingersIsNeverCalledAgain)
{
    struct Case
    {
        const char* name;
        bool managed;
        bool arrived;
        Lines seen;
    };
    const Case cases[] = {
        {"in flight", false, false, {"deleted"}},
        {"managed, in flight", true, false, {"deleted"}},
        {"lingering", false, true, {"arrived 4", "linger 4", "deleted"}},
        {"managed, lingering", true, true, {"arrived 4", "linger 4", "deleted"}},
    };
    const float moveTime = config().hintsVfx_.moveTime;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Lines seen;
        // The test deletes this itself, even in the managed cases, to stand for a target that is
        // destroyed by its real owner.
        auto* listener = new Listener(seen);
        HudEvents::PlayHintVfx event(std::nullopt, Vector2(500.0f, 300.0f), listener, 4);
        event.managedCallback_ = c.managed;
        process(event);
        game().step(c.arrived ? moveTime : moveTime * 0.5f);
        // One more frame brings the arrived cases to their first linger notice, while the others
        // simply fly a little further.
        game().step(frame);
        delete listener;
        // The listener's end must not end the flight: the effect is still there, with its link
        // already empty.
        ASSERT_EQ(hints().getFlights().size(), 1u);
        EXPECT_FALSE(onlyFlight().callbacks_.hasCallbacks());
        ASSERT_TRUE(LocationPlay::stepUntil(
            game(), [] { return hints().getFlights().empty(); }, 200));
        // "deleted" as the last line shows that neither a notice nor a second deletion followed,
        // though the effect went on to its end.
        EXPECT_EQ(seen, c.seen);
    }
}

// A puzzle's hint in legs about a centre: each arrival flies the next leg
// along the arc, and the id is forgotten as the last leg is posted, so that
// leg's arrival finds nothing; a hint without further legs shows on arrival.
class LegPuzzle : public HintVfxCallback
{
public:
    LegPuzzle(Fini::Fsm& fsm, Vector2 center, Lines& lines) : fsm_(fsm), center_(center), lines_(lines) {}

    std::int32_t ask(Vector2 target, std::vector<Vector2> furtherLegs)
    {
        const std::int32_t id = records_.newId();
        // The record is kept before the request is posted, so an arrival carrying this id can find
        // it.
        records_.keep(id, Hint{target, std::move(furtherLegs)});
        // The event is posted, not processed at once, so the flight appears when the game is next
        // stepped.
        fsm_.postEvent(HudEvents::PlayHintVfx(std::nullopt, target, this, id));
        return id;
    }

    void onHintVfxFlyFinished(std::int32_t id) override
    {
        // A missing record is a normal case here: the arrival of a last leg comes after its id was
        // forgotten.
        Hint* hint = records_.find(id);
        if (!hint)
        {
            lines_.push_back("ignored " + std::to_string(id));
            return;
        }
        if (hint->furtherLegs.empty())
        {
            lines_.push_back("shown " + std::to_string(id));
            records_.forget(id);
            return;
        }
        // The old end is copied before it is overwritten, because the arc needs both the place
        // just reached and the next one.
        const Vector2 from = hint->at;
        hint->at = hint->furtherLegs.front();
        hint->furtherLegs.erase(hint->furtherLegs.begin());
        // The next leg carries the same id, so its notices are matched to the same hint although
        // it is a flight of its own.
        fsm_.postEvent(HudEvents::PlayHintVfx(
            std::make_shared<Math::FuncArc2d>(Math::FuncArc2d::between(center_, from, hint->at)), this, id));
        lines_.push_back("leg " + std::to_string(id));
        // After this the pointer to the record must not be used, so forgetting comes last. For a
        // hint with one further leg, the first arrival empties the list and forgets the id, and
        // the second arrival is ignored.
        if (hint->furtherLegs.empty())
            records_.forget(id);
    }

    // Where each id's effects came to rest, in order.
    void onHintVfxLinger(std::int32_t id, const Vector2& position) override
    {
        // Indexing creates an empty list at an id's first linger notice. After that a place within
        // one unit of a known one is not added, so many frames at one spot leave a single entry.
        std::vector<Vector2>& places = lingeredAt[id];
        if (std::none_of(places.begin(), places.end(),
                         [&](const Vector2& place) { return (place - position).length() < 1.0f; }))
            places.push_back(position);
    }

    std::map<std::int32_t, std::vector<Vector2>> lingeredAt;

private:
    struct Hint
    {
        // The end of the hint's latest flight, and so the start of its next leg.
        Vector2 at;
        std::vector<Vector2> furtherLegs;
    };

    Fini::Fsm& fsm_;
    Vector2 center_;
    Lines& lines_;
    Gamecore::HintRecords<Hint> records_;
};

TEST_F(HintBottleTest, TwoHintsFlyAtOnceEachArrivalMatchedToItsIdAndALegPostedOnArrivalFliesTheArc)
{
    const Vector2 center(500.0f, 350.0f);
    // Both ends of the leg lie 120 from the centre, so a circular arc can join them with one
    // radius.
    const Vector2 right = center + Vector2(120.0f, 0.0f);
    const Vector2 below = center + Vector2(0.0f, 120.0f);
    const Vector2 elsewhere(300.0f, 200.0f);
    Lines seen;
    LegPuzzle puzzle(game().root().getFsm(), center, seen);
    const std::int32_t legs = puzzle.ask(right, {below});
    // This frame gives the first hint a head start, so it arrives before the second and the order
    // of the lines below is settled.
    game().step(frame);
    const std::int32_t single = puzzle.ask(elsewhere, {});
    game().step(frame);
    ASSERT_NE(legs, single);
    EXPECT_EQ(hints().getFlights().size(), 2u) << "both fly at once";

    ASSERT_TRUE(LocationPlay::stepUntil(
        game(), [&] { return !seen.empty(); }, 200));
    // The second hint started a frame later, so at this moment it must not have reported yet.
    ASSERT_EQ(seen, Lines{"leg " + std::to_string(legs)});
    // Three flights can be present now: the first still lingering, the second in the air and the
    // new leg. The leg is told apart by the type of its path, as it shares its id with the first.
    const auto isArc = [](const HintVfx& flight) {
        return dynamic_cast<const Math::FuncArc2d*>(flight.moveFunc_.get()) != nullptr;
    };
    const auto arc = std::find_if(hints().getFlights().begin(), hints().getFlights().end(), isArc);
    ASSERT_NE(arc, hints().getFlights().end()) << "the leg is taken in the same frame";
    EXPECT_EQ(arc->hintId_, legs);
    EXPECT_NEAR(((*arc->moveFunc_)(0.0f) - right).length(), 0.0f, 1e-3f);
    // The middle of a quarter circle keeps the radius of 120. A straight line between the same
    // ends would pass about 85 from the centre, so this tells the arc from a chord.
    EXPECT_NEAR(((*arc->moveFunc_)(0.5f) - center).length(), 120.0f, 1e-3f) << "round the centre";
    EXPECT_NEAR(((*arc->moveFunc_)(1.0f) - below).length(), 0.0f, 1e-3f);

    ASSERT_TRUE(LocationPlay::stepUntil(
        game(), [] { return hints().getFlights().empty(); }, 400));
    // The second hint is shown before the leg arrives, because the leg set out only when the first
    // flight had already used up its whole move time.
    EXPECT_EQ(seen, (Lines{"leg " + std::to_string(legs), "shown " + std::to_string(single),
                           "ignored " + std::to_string(legs)}));
    // A failed size check leaves just this lambda, which keeps the loop from reading past the
    // shorter list.
    const auto expectPlaces = [&](std::int32_t id, const std::vector<Vector2>& expected) {
        const std::vector<Vector2>& places = puzzle.lingeredAt[id];
        ASSERT_EQ(places.size(), expected.size()) << id;
        for (std::size_t i = 0; i < places.size(); ++i)
            EXPECT_NEAR((places[i] - expected[i]).length(), 0.0f, 0.5f) << id << " #" << i;
    };
    // One id came to rest twice, first at the end of its straight flight and then at the end of
    // the arc.
    expectPlaces(legs, {right, below});
    expectPlaces(single, {elsewhere});
}

// A curve comes alone: with a position beside it the checks are logged and
// the curve is followed; with neither a curve nor a target nothing flies, and
// a listener handed over with it goes.
TEST_F(HintBottleTest, ACurveWithAPositionIsFollowedAfterFailedChecksAndARequestWithNeitherIsRefused)
{
    const auto path = std::make_shared<Math::FuncLerp<Vector2>>(Vector2(10.0f, 20.0f), Vector2(110.0f, 20.0f));
    for (const bool withStart : {true, false})
    {
        SCOPED_TRACE(withStart ? "a start" : "a target");
        HudEvents::PlayHintVfx both(path);
        (withStart ? both.startPosition_ : both.targetPosition_) = Vector2(300.0f, 300.0f);
        process(both);
        // The errors are read before the drop and the clearing, and compared both ways: the check
        // for the field that was set must be logged and the other one must not.
        const std::string logged = Harness::errors(game());
        EXPECT_EQ(logged.find("(!evt.startPosition_)") != std::string::npos, withStart) << logged;
        EXPECT_EQ(logged.find("(!evt.targetPosition_)") != std::string::npos, !withStart) << logged;
        // The flight starts at the curve's own beginning, so the extra position had no influence
        // on it.
        EXPECT_NEAR((at(*onlyFlight().node) - Vector2(10.0f, 20.0f)).length(), 0.0f, 0.5f);
        process(HudEvents::ForceHideAllHintVfx());
        // The failed checks were wanted, and would otherwise count against the next pass and the
        // final check of the log.
        game().log().clear();
    }

    Lines seen;
    // Ownership passes with the request even when it is refused. The listener is destroyed without
    // an arrival or a deletion notice, since no flight was ever made for it.
    HudEvents::PlayHintVfx neither(nullptr, new Listener(seen), 5);
    neither.managedCallback_ = true;
    process(neither);
    EXPECT_TRUE(hints().getFlights().empty());
    EXPECT_EQ(seen, Lines{"deleted"});
    EXPECT_NE(Harness::errors(game()).find("(evt.targetPosition_)"), std::string::npos);
    game().log().clear();
}

TEST_F(HintBottleTest, RequestsWithoutAPathOrWithADirectionBeyondTheEightAreRefused)
{
    process(HudEvents::PlayHintVfx(nullptr));
    // The valid directions run from 0 to 7, so 8 and -1 are the nearest values outside them on
    // either side.
    process(HudEvents::PlayTransitHintVfx(8, Vector2(300.0f, 300.0f)));
    process(HudEvents::PlayTransitHintVfx(-1, Vector2(300.0f, 300.0f)));
    game().step(frame);
    EXPECT_TRUE(hints().getFlights().empty());
    // A refused transit request must not send the transit notice either.
    EXPECT_EQ(BottleProbe::seen(), Lines{});
    const std::string logged = Harness::errors(game());
    EXPECT_NE(logged.find("debug check (evt.targetPosition_) failed"), std::string::npos) << logged;
    EXPECT_NE(logged.find("transit hint with direction 8 refused"), std::string::npos) << logged;
    EXPECT_NE(logged.find("transit hint with direction -1 refused"), std::string::npos) << logged;

    // An arrival with no transit request waiting shows no arrow.
    game().log().clear();
    // Calls the bottle's own arrival notice directly, as no real flight can arrive here without a
    // request waiting.
    hints().onHintVfxFlyFinished(0);
    EXPECT_EQ(hints().getTransitArrow(), nullptr);
    EXPECT_NE(Harness::errors(game()).find("transitVfxEvent_"), std::string::npos);
    game().log().clear();
}

// The exit's flight ends in its arrow, which grows in, holds and fades out;
// only then is the next request taken. A target below the curved limit has
// its arrow at the limit.
TEST_F(HintBottleTest, ATransitFlightEndsInItsArrowWhichGrowsHoldsAndFadesBeforeTheNextIsTaken)
{
    const TransitHintsVfxConfig& arrow = config().transitHintsVfx_;
    const FlyVfxConfig& fly = config().hintsVfx_;
    // The exit lies 50 past the vertical limit, so that the clamping of the arrow can be seen: its
    // flight goes to the exit, but the arrow stands at the limit.
    const Vector2 exit(fly.directShotMinX + 400.0f, fly.directShotMaxY + 50.0f);
    process(HudEvents::PlayTransitHintVfx(HudEvents::PlayTransitHintVfx::GoRight, exit));
    // A step of no length lets queued events be handled while the flight stays at its start,
    // leaving the full move time for the steps below.
    game().step(0.0f);
    EXPECT_EQ(BottleProbe::seen(), Lines{"transit notice"});
    ASSERT_EQ(hints().getFlights().size(), 1u);
    process(HudEvents::PlayTransitHintVfx(HudEvents::PlayTransitHintVfx::GoLeft, exit));
    game().step(0.0f);
    EXPECT_EQ(hints().getFlights().size(), 1u) << "swallowed while one is pending";

    // Arriving within a frame of no length, so the arrow starts from nothing.
    game().step(fly.moveTime - 0.001f);
    game().step(0.001f);
    const SceneObject2d* shown = hints().getTransitArrow();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(at(*shown), Vector2(exit.x, fly.directShotMaxY)) << "clamped to the limit";
    EXPECT_EQ(shown->getPosition().z, arrow.z);
    // Small fixed steps: when it stands full, when it starts to fade and when it goes.
    const float dt = 0.02f;
    // These stay empty until their moment is first seen, so later frames do not overwrite the
    // times.
    std::optional<float> full;
    std::optional<float> fading;
    float gone = 0.0f;
    float halfScale = 0.0f;
    // Time starts at one step because the game is stepped before the arrow is read. The limit of
    // ten seconds ends the loop even if the arrow never goes.
    for (float time = dt; hints().getTransitArrow() && time < 10.0f; time += dt)
    {
        if (time == dt * 10.0f)
            process(HudEvents::PlayTransitHintVfx(HudEvents::PlayTransitHintVfx::GoLeft, exit));
        game().step(dt);
        // The pointer was taken before the loop and ends with the arrow, so the bottle is asked
        // again before it is read.
        if (!hints().getTransitArrow())
            break;
        const float value = shown->getAlphaBase();
        if (!full && value >= 1.0f)
            full = time;
        // Full strength must have been seen first, or the low alpha of the growing arrow would be
        // taken for the start of the fade.
        if (full && !fading && value < 1.0f)
            fading = time;
        // Takes the scale at the step nearest to half the growing time. At a speed of 2 per second
        // that is 0.25 s, and the window reaches 0.01 s to either side.
        if (!full && std::abs(time - 0.5f / arrow.appearSpeed) < dt * 0.5f)
            halfScale = shown->getScale();
        // Overwritten while the arrow is still there, so it ends as the time of the step after the
        // last one that showed it.
        gone = time + dt;
    }
    ASSERT_TRUE(full);
    ASSERT_TRUE(fading);
    // The tolerance is what the scale grows in one step, since the sample can be off by part of a
    // step.
    EXPECT_NEAR(halfScale, arrow.appearMaxScale * 0.5f, arrow.appearMaxScale * arrow.appearSpeed * dt);
    EXPECT_NEAR(*full, 1.0f / arrow.appearSpeed, 2 * dt);
    EXPECT_NEAR(*fading, *full + arrow.disappearDelay, 3 * dt);
    // Each phase is measured from the one observed before it, so the sampling error of earlier
    // phases does not add up.
    EXPECT_NEAR(gone, *fading + 1.0f / arrow.disappearSpeed, 3 * dt);
    EXPECT_EQ(hints().getTransitArrow(), nullptr);
    EXPECT_EQ(BottleProbe::seen(), Lines{"transit notice"}) << "the request during the arrow was swallowed";
}

TEST_F(HintBottleTest, TheButtonGivesItsTooltipAndAMissingHintTellsItsMessage)
{
    const Harness::LayoutPoint middle = Harness::middleOf(widget(HintsBase::hintButtonName));
    std::optional<CrcString> tooltip;
    std::string tooltipWidget;
    // The event carries pointers to both results and is processed at once, so they are filled in
    // when the call returns.
    process(HudEvents::UpdateCursorTooltip(middle.x, middle.y, &tooltip, &tooltipWidget));
    ASSERT_TRUE(tooltip);
    EXPECT_EQ(tooltip->text, "ui/hud/hint");
    EXPECT_EQ(tooltipWidget, "_hint_bottle_tooltip_");

    process(HudEvents::NotifyHintUnavailable());
    game().step(0.0f);
    // The message comes before the failure sound here, while a click on a bottle that is not full
    // gives them the other way round.
    EXPECT_EQ(BottleProbe::seen(), (Lines{std::string("text ") + Hints::hintUnavailableMessage, "failed sound"}));
}

namespace
{
bool near(std::uint32_t actual, std::uint32_t expected)
{
    // Compares blue, green and red in turn and ignores the top byte. Each may differ by up to 12,
    // so a wanted red of 0x57, which is 87, accepts 75 to 99. The bytes become signed before the
    // subtraction, so a darker value does not wrap round.
    for (const int shift : {0, 8, 16})
        if (std::abs(int((actual >> shift) & 0xff) - int((expected >> shift) & 0xff)) > 12)
            return false;
    return true;
}
}

// Drawn and read back: the liquid of a full bottle fills its middle and the
// lamp lights the strip beside the button; an empty bottle shows neither.
TEST_F(HintBottleTest, AFullBottleIsDrawnWithItsLiquidAndItsLamp)
{
    // The liquid's pivot is its middle.
    const Harness::LayoutPoint liquid = Harness::layoutPosition(widget("hint_charged"));
    const Harness::LayoutPoint lampCorner = Harness::layoutPosition(widget("hint_lamp_on"));
    // Left of the button, inside the lamp's halo.
    const Harness::LayoutPoint lamp{lampCorner.x + 6, lampCorner.y + 40};
    // The empty picture has to be taken before the filling, and serves as the reference for both
    // the liquid and the lamp.
    const GameHarness::Frame empty = game().captureFrame(frame);
    fill();
    // Waits until the lamp is fully lit, as a picture taken during the fade might not reach the
    // wanted difference in brightness.
    game().step(config().hintsLamp_.fadeTime + frame);
    const GameHarness::Frame full = game().captureFrame(frame);
    // The liquid's colour of tools/make-hud.
    EXPECT_TRUE(near(full.pixel(liquid.x, liquid.y), 0x57c8f0)) << std::hex << full.pixel(liquid.x, liquid.y);
    EXPECT_FALSE(near(empty.pixel(liquid.x, liquid.y), 0x57c8f0)) << std::hex << empty.pixel(liquid.x, liquid.y);
    const auto brightness = [](std::uint32_t argb) {
        return int((argb >> 16) & 0xff) + int((argb >> 8) & 0xff) + int(argb & 0xff);
    };
    // The lamp is compared with the same pixel of the empty picture and not with a fixed colour,
    // because its halo is blended with whatever lies behind it.
    EXPECT_GT(brightness(full.pixel(lamp.x, lamp.y)), brightness(empty.pixel(lamp.x, lamp.y)) + 40)
        << std::hex << full.pixel(lamp.x, lamp.y) << " " << empty.pixel(lamp.x, lamp.y);
}
}

namespace HintBottleTesting
{
// The story moved on in a game of its own.
class HintBottleStoryTest : public HintBottleTest
{
protected:
    // Starts a separate game for this suite, so the story states changed by its script do not
    // reach the tests of the base fixture.
    static void SetUpTestSuite() { startGame({}); }
    static void run(const char* source)
    {
        Harness::gameState(game()).getScriptContext().executeLuaScriptFromString(source);
        // The frames after the script let the changed states take effect before the bottle is
        // asked for a hint.
        game().step(frame, 2);
    }
    // How many activation sounds the hint asked for started.
    static int askWithAFullBottle()
    {
        fill();
        const std::vector<int> held = game().root().getSfxIds();
        // Remembers the newest sound so far, relying on ids that grow and are listed in order; -1
        // lies below them when nothing is held.
        const int newest = held.empty() ? -1 : held.back();
        Harness::click(game(), widget(HintsBase::hintButtonName));
        away();
        game().step(frame, 2);
        int activations = 0;
        // Counts only what started after the click. If 5 was the newest and 5, 6 and 7 are held
        // now, just 6 and 7 are looked at, so an activation still sounding from an earlier hint is
        // left out.
        for (const int id : game().root().getSfxIds())
            if (id > newest && game().root().getSfxName(id) == "sound/sfx/ui/sfx_hint_activation")
                ++activations;
        return activations;
    }
};

// The rope lying in the yard is the next object: the flight ends in the
// middle of its picture.
TEST_F(HintBottleStoryTest, AFullBottlePointsAtTheNextObjectThenWithNothingLeftAtThePassageWithItsArrowBothEmptyingIt)
{
    EXPECT_EQ(askWithAFullBottle(), 1);
    ASSERT_EQ(hints().getFlights().size(), 1u);
    const HintVfx& toRope = hints().getFlights().front();
    // The path is evaluated at its end instead of waiting for the arrival, so the target can be
    // checked while the flight is under way.
    EXPECT_NEAR(((*toRope.moveFunc_)(1.0f) - Vector2(512.0f, 636.0f)).length(), 0.0f, 1.0f);
    EXPECT_FALSE(toRope.callbacks_.hasCallbacks());
    // Clears the flight to the rope, so what is seen next comes from the second hint.
    process(HudEvents::ForceHideAllHintVfx());

    // With the rope, the gate and the well done, the way on is the passage to
    // the workshop (its sign at 920, 600): the flight ends in its arrow.
    run("gotoState('yard.yard.rope', 'picked') gotoState('yard.yard.gate', 'open') "
        "gotoState('yard.well.hook', 'picked') gotoState('yard.yard.to_well', 'visible')");
    BottleProbe::seen().clear();
    EXPECT_EQ(askWithAFullBottle(), 1) << "the hint used and its transit notice are one hint";
    // The request went out and the location answered it with a transit hint, not with a flight to
    // an object.
    EXPECT_EQ(BottleProbe::seen(), (Lines{"requested", "transit notice"}));
    EXPECT_EQ(model().getHintProgress(), 0.0f) << "pointing the way costs the charge";
    ASSERT_TRUE(LocationPlay::stepUntil(
        game(), [] { return Player::hintArrowShown(game()); }, 40));
    const SceneObject2d& arrow = *hints().getTransitArrow();
    // The arrow stands near the passage's sign at x 920, which tells this exit from a target
    // further left in the yard.
    EXPECT_GT(arrow.getPosition().x, 900.0f);
    // The passage's cursor points right.
    const std::string& texture = arrow.getTexture()->getTextureResource().getName().text;
    EXPECT_NE(texture.find("arrow_right"), std::string::npos) << texture;
}
}
