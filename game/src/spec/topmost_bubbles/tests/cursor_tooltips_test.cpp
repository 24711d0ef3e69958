/*
 * Plays the automatic and the reactive cursor tooltip in a running game, mostly by moving the
 * pointer over the yard's gate, stepping frames and looking at what is shown, logged, sounded or
 * drawn. Most tests change the live tooltip configs, so SetUp saves them and TearDown puts them
 * back. The game itself is shared by the whole suite, and leave() brings it back to a state
 * without tooltips between tests and between the cases of one test. Times are counted in frames,
 * and framesUntil answers one more than its limit when the awaited thing did not happen.
 */
#include "game/src/fsm/fsm_game_script_context.h"
#include "game/src/fsm/game_events.h"
#include "game/src/fsm/location/location_events.h"
#include "game/src/gamecore/explore_object.h"
#include "game/src/gamecore/explore_object_state.h"
#include "game/src/spec/topmost_bubbles/cursor_tooltip_auto.h"
#include "game/src/spec/topmost_bubbles/cursor_tooltip_reactive.h"
#include "game/src/spec/topmost_bubbles/tests/tooltip_play.h"

#include "engine/internals/engine/font.h"
#include "engine/internals/engine/font_man.h"
#include "engine/internals/engine/scene2d.h"
#include "engine/internals/engine/scene_text.h"
#include "engine/internals/logger/testing/temporary_folder.h"
#include "engine/internals/serialize/wide_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace CursorTooltipsTest
{
using FsmStates::TopmostBubbleStates::CursorTooltipAuto;
using FsmStates::TopmostBubbleStates::CursorTooltipReactive;
using FsmStates::TopmostBubbleStates::TooltipScene;
using Harness::active;
using Harness::frame;
using Harness::post;
using TooltipPlay::LayoutPoint;
using TooltipPlay::moveTo;
using TooltipPlay::pointOn;
using TooltipPlay::textOf;
using WideText::fromUtf8;

class CursorTooltipsTest : public LocationPlay::GameSuite
{
protected:
    // The sample's open gate leads on to the workshop; in this copy of the
    // data a click on it only remarks on it, so the pointer stays in the yard.
    static void SetUpTestSuite()
    {
        namespace fs = std::filesystem;
        // The script is changed in a temporary copy, so the game's own resources stay as they are
        // for other suites.
        data_ = std::make_unique<TemporaryFolder>();
        fs::copy(fs::path(ORB_GAME_DATA_DIR) / "resources", *data_ / "resources", fs::copy_options::recursive);
        const fs::path gate = *data_ / "resources/scenes/yard/gate.lua";
        std::string script;
        // The null character as delimiter makes getline read the script whole, since a text file
        // has none, instead of stopping at the first line end.
        std::getline(std::ifstream(gate), script, '\0');
        const std::string leads = "gotoLocation(\"/scenes/workshop.loc\")";
        // If the call is no longer in the script, the suite reports it here; otherwise the first
        // click on the gate would leave the yard and later tests would fail for no visible reason.
        if (const std::size_t at = script.find(leads); at != std::string::npos)
            script.replace(at, leads.size(), "showReactiveText(\"hints/gate_open\")");
        else
            ADD_FAILURE() << "the open gate's click is not in " << gate;
        std::ofstream(gate, std::ios::trunc) << script;
        GameHarness::Options options;
        options.dataFolder = data_->path();
        startGame(options);
    }

    static void TearDownTestSuite()
    {
        GameSuite::TearDownTestSuite();
        // Removed after the base's teardown, because the game was started on this folder.
        data_.reset();
    }

    void SetUp() override
    {
        // Copies, since the tests write to the configs through references and the tooltips read
        // those same records.
        savedCursor_ = TooltipPlay::config(game()).cursorTooltip_;
        savedReactive_ = TooltipPlay::config(game()).reactiveTooltip_;
        ASSERT_TRUE(TooltipPlay::openGate(game()));
        // On the open gate's left post (tools/make-scene-pictures), where a
        // wide text has room beside the cursor.
        gate_ = {708, 430};
        away_ = {gate_.x, 60};
        leave();
        // Opening the gate and moving the pointer may log lines of their own; a test that reads
        // the log starts from an empty one.
        game().log().clear();
    }

    void TearDown() override
    {
        EXPECT_EQ(Harness::errors(game()), "");
        // Has to come before the configs are restored only in the sense that the tooltips end
        // under the settings they were shown with; it also lifts a pause that a failed test left
        // behind.
        leave();
        TooltipPlay::config(game()).cursorTooltip_ = savedCursor_;
        TooltipPlay::config(game()).reactiveTooltip_ = savedReactive_;
    }

    // The pointer off every object, every tooltip gone.
    void leave()
    {
        // The reactive tooltip ignores the mouse while the game is paused, so the pause ends
        // before the pointer moves. The forced hide then drops texts that leaving alone would not
        // end, and two frames let the new pointer place be read.
        if (Harness::gameState(game()).isPaused())
            post(game(), GameEvents::Unpause());
        moveTo(game(), away_);
        post(game(), TopmostBubbleEvents::ForceHideAllBubbles());
        game().step(frame, 2);
    }

    static const CursorTooltipAuto& autoTip() { return *active<CursorTooltipAuto>(game()); }
    static const CursorTooltipReactive& reactive() { return *active<CursorTooltipReactive>(game()); }
    static std::wstring gateTooltip()
    {
        const auto* state = TooltipPlay::yardObject(game(), "gate").getCurrentStateIfStable();
        // The question mark stands for a gate between states or without a tooltip, and makes the
        // comparison fail with a readable value.
        return state && state->getTooltip() ? fromUtf8(textOf(state->getTooltip()->c_str())) : L"?";
    }

    // Frames stepped until the condition holds, at most `most`; most + 1 when it never did.
    static int framesUntil(const std::function<bool()>& condition, int most)
    {
        // Steps before it asks, so a condition that already holds still costs one frame and
        // answers 1.
        for (int frames = 1; frames <= most; ++frames)
        {
            game().step(frame);
            if (condition())
                return frames;
        }
        return most + 1;
    }

    static int framesUntilAutoShown(int most = 40)
    {
        return framesUntil([] { return autoTip().isShown(); }, most);
    }

    void click(LayoutPoint at)
    {
        // Press and release get a frame each, so the tooltips see them as two separate events in
        // that order.
        TooltipPlay::press(game(), true, at);
        game().step(frame);
        TooltipPlay::press(game(), false, at);
        game().step(frame);
    }

    void showReactive(std::optional<float> minTime, std::optional<std::string> state, std::uint32_t goalsSince = 0)
    {
        Gamecore::Sections::ExploreObject& gate = TooltipPlay::yardObject(game(), "gate");
        const FsmStates::GameScriptContext& context = *FsmStates::GameScriptContext::scriptContextInstance;
        // Posts the event the way a script's request would look, with the journal values of this
        // moment. A goalsSince of 1 pretends that a goal was queued after the request: the count
        // in the event is then one off the current one, and isRepeatable answers false. The two
        // frames let the text be taken up and shown.
        post(game(), TopmostBubbleEvents::ShowReactiveTooltip(
                         CrcString("hints/gate_open"), gate.getSectionPath(), std::nullopt, minTime,
                         Gamecore::Sections::ExploreObjectHandle(gate), std::move(state),
                         context.isJournalUpdatePending(), context.getQueuedNewGoals() - goalsSince));
        game().step(frame, 2);
    }

    std::string gateState() { return TooltipPlay::yardObject(game(), "gate").getCurrentState()->getName(); }

    CursorTooltipConfig savedCursor_;
    CursorTooltipConfig savedReactive_;
    static inline std::unique_ptr<TemporaryFolder> data_;
    LayoutPoint gate_{};
    LayoutPoint away_{};
};

TEST_F(CursorTooltipsTest, PlacementAlignsOnTheCursorAndStaysInsideTheClip)
{
    TooltipScene scene("scene_cursor_tooltip", "cursor_tooltip_text");
    SceneText& text = scene.getText();
    text.setFont(FontMan::instance()->getFont("/fonts/body"));
    text.setText("Open gate");
    const float w = text.getWidth();
    const float h = text.getHeight();
    const float a = text.getFont()->getAscender();
    // Guards against a font that did not load: with an empty text the aligned cases below would
    // all give nearly the same place.
    ASSERT_GT(w, 20.0f);
    ASSERT_GT(h, 5.0f);

    using Placement = CursorTooltipPlacement;
    // Left, top, right and bottom, as the edge cases below use them.
    const CursorTooltipConfig::Clip clip{8.0f, 8.0f, 1016.0f, 700.0f};
    struct Case
    {
        const char* name;
        Vector2 cursor;
        Placement placement;
        std::function<float()> x;
        std::function<float()> y;
    };
    // A placement is an x and y offset followed by the horizontal and vertical alignment, where 0
    // starts at the point, 1 centres on it and 2 ends at it. The expected y adds the ascender a,
    // as the text's position lies that far below its top edge. For "right bottom" the point is
    // (280, 290), so x is 280 - w and y is 290 - h + a. A text ending exactly on the right edge,
    // 1016, already counts as past it and moves one pixel left. The clamped cases expect y without
    // the ascender.
    const Case cases[] = {
        {"left top", {300, 300}, {24, 28, 0, 0}, [] { return 324.0f; }, [&] { return std::round(328 + a); }},
        {"centre centre",
         {300, 300},
         {0, 0, 1, 1},
         [&] { return std::round(300 - w / 2); },
         [&] { return std::round(300 - h / 2 + a); }},
        {"right bottom",
         {300, 300},
         {-20, -10, 2, 2},
         [&] { return std::round(280 - w); },
         [&] { return std::round(290 - h + a); }},
        {"half a pixel rounds away from zero",
         {300, 300},
         {10.5f, 0, 0, 0},
         [] { return 311.0f; },
         [&] { return std::round(300 + a); }},
        {"past the left and top edges", {2, 0}, {-10, -40, 0, 0}, [] { return 8.0f; }, [] { return 8.0f; }},
        {"on the right edge",
         {1016.0f - w, 400},
         {0, 0, 0, 0},
         [&] { return 1016 - w - 1; },
         [&] { return std::round(400 + a); }},
        {"one pixel short of the right edge",
         {1015.0f - w, 400},
         {0, 0, 0, 0},
         [&] { return 1015 - w; },
         [&] { return std::round(400 + a); }},
        {"past the bottom", {500, 760}, {0, 0, 0, 0}, [] { return 500.0f; }, [&] { return 700 - h - 1; }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        FsmStates::TopmostBubbleStates::placeCursorTooltip(text, c.cursor, clip, c.placement);
        EXPECT_FLOAT_EQ(text.getPosition().x, c.x());
        EXPECT_FLOAT_EQ(text.getPosition().y, c.y());
    }
}

// Resting on the gate, real pointer moves through the harness: shown the
// delay after the last move of at least the threshold.
TEST_F(CursorTooltipsTest, TheGatesTooltipShowsTheDelayAfterTheLastQualifyingMove)
{
    const CursorTooltipConfig& settings = TooltipPlay::config(game()).cursorTooltip_;
    // The config keeps the threshold squared. A value of 16 gives a step of 4 pixels: tiny is then
    // 3, whose square 9 stays below 16, while a move of 4 just reaches it. The last case needs the
    // root to be a whole number, since int(step) would otherwise fall short of the threshold.
    const float step = std::sqrt(settings.mouseMovePixelThresholdSquared);
    ASSERT_GE(step, 2.0f) << "the tiny moves below need a threshold above a pixel";
    struct Case
    {
        const char* name;
        // Pointer offsets from the gate's point, one a frame after arriving.
        std::vector<int> moves;
        // Beyond the moves' frames. The countdown runs only while the gate's
        // tooltip is pending, which it is a frame after arriving.
        int laterThanResting;
    };
    const int tiny = int(step) - 1;
    const Case cases[] = {
        {"resting", {}, 0},
        {"tiny moves do not restart it", {tiny, 0, tiny, 0}, 0},
        {"a move of the threshold restarts it", {0, 0, int(step)}, 2},
    };
    std::optional<int> resting;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        leave();
        const int sounds = TooltipPlay::newestSound(game());
        moveTo(game(), gate_);
        game().step(frame);
        int frames = 0;
        // The offsets count from the gate's point, not from the last place, so {tiny, 0, tiny, 0}
        // goes back and forth by tiny each time and no single move reaches the threshold.
        for (const int dx : c.moves)
        {
            moveTo(game(), {gate_.x + dx, gate_.y});
            game().step(frame);
            ++frames;
            // Also requires a delay longer than the moves themselves take.
            ASSERT_FALSE(autoTip().isShown());
        }
        frames += framesUntilAutoShown();
        EXPECT_EQ(autoTip().getText().getText(), gateTooltip());
        // The sound follows the showing by up to a frame. Comparing the whole list also proves
        // that it played once.
        game().step(frame);
        EXPECT_EQ(TooltipPlay::soundsAfter(game(), sounds), std::vector<std::string>{"sound/sfx/ui/sfx_tooltip"});
        if (!resting)
        {
            // The pointer is read a frame after it moved.
            resting = frames;
            // With a delay of 0.5 and frames of 0.1 seconds this accepts 5 to 7 frames.
            EXPECT_GE(frames * frame, settings.showDelay);
            EXPECT_LE(frames * frame, settings.showDelay + 2.5f * frame);
        }
        // The first case measures, the others are held against it. If resting takes 6 frames, the
        // tiny moves must also come to 6, their own four included, and the restarting move to 8.
        EXPECT_EQ(frames, *resting + c.laterThanResting);
    }
}

TEST_F(CursorTooltipsTest, AnotherOwnerHidesTheTooltipAtOnceAndShowsItsOwnAfterTheDelay)
{
    moveTo(game(), gate_);
    ASSERT_LE(framesUntilAutoShown(), 10);
    moveTo(game(), pointOn(game(), "rope"));
    // One frame to read the pointer and one for the change of owner to reach the tooltip.
    game().step(frame, 2);
    EXPECT_FALSE(autoTip().isShown()) << "the gate's tooltip stayed over the rope";
    const int frames = framesUntilAutoShown();
    // The rope's delay was already running during the two frames stepped above, so they are taken
    // off the lower bound.
    EXPECT_GE(frames * frame, TooltipPlay::config(game()).cursorTooltip_.showDelay - 2 * frame);
    EXPECT_EQ(autoTip().getText().getText(), fromUtf8(textOf("tooltips/rope")));
}

TEST_F(CursorTooltipsTest, AutoHideTimeEndsTheTooltipUntilTheNextQualifyingMove)
{
    CursorTooltipConfig& settings = TooltipPlay::config(game()).cursorTooltip_;
    settings.autoHideDelay = 1.0f;
    moveTo(game(), gate_);
    ASSERT_LE(framesUntilAutoShown(), 10);
    // One second at a tenth of a second a frame gives ten frames, with one either way for the
    // frame in which the countdown starts.
    const int shownFor = framesUntil([] { return !autoTip().isShown(); }, 30);
    EXPECT_NEAR(shownFor, 10, 1);
    // 31 is framesUntil's answer for "not within 30 frames".
    EXPECT_EQ(framesUntilAutoShown(30), 31) << "back without a move";
    // Six pixels restart the countdown as long as the configured squared threshold is not above
    // 36.
    moveTo(game(), {gate_.x + 6, gate_.y});
    EXPECT_LE(framesUntilAutoShown(), 10);
}

// A click hides the tooltip; without an auto-hide time it stays hidden over
// the same owner whatever the moves, with one it comes back after a move
// once that time ran out.
TEST_F(CursorTooltipsTest, AClickHidesTheTooltipOverItsOwner)
{
    struct Case
    {
        const char* name;
        std::optional<float> autoHide;
        bool clickWhileShown;
        bool showsAfterAMove;
    };
    const Case cases[] = {
        {"before it showed, no auto-hide", std::nullopt, false, false},
        {"while shown, no auto-hide", std::nullopt, true, false},
        {"while shown, with auto-hide", 1.0f, true, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        leave();
        TooltipPlay::config(game()).cursorTooltip_.autoHideDelay = c.autoHide;
        moveTo(game(), gate_);
        // One frame is enough for the gate to be the owner under the cursor but too short for its
        // tooltip to show, which gives the case of a click before showing.
        game().step(frame);
        if (c.clickWhileShown)
        {
            ASSERT_LE(framesUntilAutoShown(), 10);
        }
        click(gate_);
        EXPECT_FALSE(autoTip().isShown());
        // The 30 frames also outlast the one-second auto-hide time of the last case, so the move
        // that follows finds it run out.
        EXPECT_EQ(framesUntilAutoShown(30), 31) << "back while resting";
        moveTo(game(), {gate_.x + 6, gate_.y});
        // A tooltip that stays away answers 21, which makes the comparison false.
        EXPECT_EQ(framesUntilAutoShown(20) <= 20, c.showsAfterAMove);
        // The click must leave the gate's state alone; a changed state would bring another tooltip
        // text into play.
        EXPECT_EQ(gateState(), "open");
    }
}

TEST_F(CursorTooltipsTest, AReactiveTextLogsWhetherItRepeatsAndTakesItsMinimumTime)
{
    CursorTooltipConfig& settings = TooltipPlay::config(game()).reactiveTooltip_;
    // Ten seconds keep auto-hide from ending a text during the test, yet the value has to be set,
    // because the minimum time runs down only beside it. The owner is left after somewhat more
    // than a second, which is past 0.5 but short of 1.5, so repeatable texts go and the others
    // stay.
    settings.autoHideDelay = 10.0f;
    settings.minTimeRepeatable = 0.5f;
    settings.minTimeNonRepeatable = 1.5f;
    const std::string now = gateState();
    // Only has to differ from the gate's current state, as isRepeatable compares the names.
    const std::string other = now == "open" ? "closed" : "open";
    struct Case
    {
        const char* name;
        std::optional<std::string> state;
        std::uint32_t goalsSince;
        std::optional<float> minTime;
        const char* line;
        bool goneOnLeavingAfterASecond;
    };
    // The last case is non-repeatable and would stay for 1.5 seconds, but its own 0.2 takes
    // precedence and it goes on leaving.
    const Case cases[] = {
        {"a click that changed nothing", now, 0, std::nullopt, "(REPEATABLE, min mouse move hide time overridden? NO)",
         true},
        {"the object changed state since", other, 0, std::nullopt,
         "(NON-REPEATABLE, min mouse move hide time overridden? NO)", false},
        {"a new goal was queued since", now, 1, std::nullopt,
         "(NON-REPEATABLE, min mouse move hide time overridden? NO)", false},
        {"during a state transfer", std::nullopt, 0, std::nullopt,
         "(NON-REPEATABLE, min mouse move hide time overridden? NO)", false},
        {"its own minimum time", other, 0, 0.2f, "(NON-REPEATABLE, min mouse move hide time overridden? YES)", true},
    };
    const std::string words = textOf("hints/gate_open");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        leave();
        moveTo(game(), gate_);
        game().step(frame);
        game().log().clear();
        const int sounds = TooltipPlay::newestSound(game());
        showReactive(c.minTime, c.state, c.goalsSince);
        game().step(frame);
        EXPECT_EQ(TooltipPlay::soundsAfter(game(), sounds), std::vector<std::string>{"sound/sfx/ui/sfx_reactive"});
        EXPECT_TRUE(game().log().contains("Showing reactive tooltip " + std::string(c.line) + ": '" + words + "'"))
            << testing::PrintToString(game().log().lines());
        ASSERT_TRUE(reactive().isShown());
        EXPECT_EQ(reactive().getText().getText(), fromUtf8(words));
        bool visible = false;
        bool nonRepeatable = false;
        // Processed at once rather than posted, so the answers can be read on the next line.
        game().root().getFsm().processEvent(LocationBubbleEvents::IsReactiveTextVisible(&visible, &nonRepeatable));
        EXPECT_TRUE(visible);
        // The expected flag is taken from the expected log line, where only the non-repeatable
        // cases contain "NON".
        EXPECT_EQ(nonRepeatable, std::string(c.line).find("NON") != std::string::npos);
        game().step(frame, 10);
        moveTo(game(), away_);
        game().step(frame, 2);
        EXPECT_EQ(!reactive().isShown(), c.goneOnLeavingAfterASecond);
    }
}

// Without an auto-hide time: a text with a minimum time stays after its
// owner is left, until a full click; one without goes on leaving.
TEST_F(CursorTooltipsTest, WithoutAutoHideOnlyAZeroMinimumTimeGoesOnLeavingTheOwner)
{
    // Without this delay the minimum time does not run down. The value 0 already counts as elapsed
    // when the owner is left; the value 1 is still 1 after the 20 frames below.
    TooltipPlay::config(game()).reactiveTooltip_.autoHideDelay.reset();
    for (const float minTime : {0.0f, 1.0f})
    {
        SCOPED_TRACE(minTime);
        leave();
        moveTo(game(), gate_);
        game().step(frame);
        showReactive(minTime, gateState());
        ASSERT_TRUE(reactive().isShown());
        game().step(frame, 20);
        moveTo(game(), away_);
        game().step(frame, 30);
        EXPECT_EQ(reactive().isShown(), minTime > 0.0f);
        if (!reactive().isShown())
            continue;
        // Pressed off the owner on purpose: the click that ends a text may fall anywhere.
        TooltipPlay::press(game(), true, away_);
        game().step(frame);
        EXPECT_TRUE(reactive().isShown()) << "gone on the press";
        TooltipPlay::press(game(), false, away_);
        game().step(frame);
        EXPECT_FALSE(reactive().isShown()) << "the click's release";
    }
}

// Beside the cursor while it is on the owner, left in place off it, frozen
// while paused: no following and no click.
TEST_F(CursorTooltipsTest, AReactiveTextFollowsOnItsOwnerAndFreezesWhilePaused)
{
    TooltipPlay::config(game()).reactiveTooltip_.autoHideDelay.reset();
    moveTo(game(), gate_);
    game().step(frame);
    // Five seconds of minimum time, so that leaving the gate later in the test does not end the
    // text.
    showReactive(5.0f, gateState());
    const Vector3 first = reactive().getText().getPosition();
    moveTo(game(), {gate_.x + 10, gate_.y + 5});
    game().step(frame, 2);
    const Vector3 followed = reactive().getText().getPosition();
    // The text moves by exactly what the pointer moved, which holds only while the clip does not
    // push it back; the gate's point was chosen with room for this.
    EXPECT_EQ(followed.x - first.x, 10.0f);
    EXPECT_EQ(followed.y - first.y, 5.0f);

    post(game(), GameEvents::Pause());
    game().step(frame);
    ASSERT_TRUE(Harness::gameState(game()).isPaused());
    // The text was last placed for a pointer 10 pixels right and 5 down, so following this move
    // would show as a changed position.
    moveTo(game(), gate_);
    game().step(frame, 2);
    click(gate_);
    EXPECT_TRUE(reactive().isShown()) << "a click went through the pause";
    EXPECT_EQ(reactive().getText().getPosition(), followed) << "followed during the pause";
    post(game(), GameEvents::Unpause());
    game().step(frame);

    moveTo(game(), away_);
    game().step(frame, 2);
    // Also shows that the paused click was dropped and not kept for later, as the text would
    // otherwise be gone by now.
    ASSERT_TRUE(reactive().isShown());
    const Vector3 left = reactive().getText().getPosition();
    moveTo(game(), {away_.x + 40, away_.y + 10});
    game().step(frame, 2);
    EXPECT_EQ(reactive().getText().getPosition(), left) << "followed off its owner";
    click(away_);
    EXPECT_FALSE(reactive().isShown());
}

// The cursor tooltip of the reactive text's owner never shows over it.
TEST_F(CursorTooltipsTest, TheOwnersTooltipNeverShowsOverItsReactiveText)
{
    TooltipPlay::config(game()).reactiveTooltip_.autoHideDelay.reset();
    moveTo(game(), gate_);
    game().step(frame);
    showReactive(5.0f, gateState());
    // A move of this size would start the automatic tooltip's delay if it were asked. Elsewhere
    // the tooltip shows within 10 frames, so 20 frames without it are enough to tell.
    moveTo(game(), {gate_.x + 6, gate_.y});
    for (int n = 0; n < 20; ++n)
    {
        game().step(frame);
        ASSERT_TRUE(reactive().isShown());
        ASSERT_FALSE(autoTip().isShown()) << "after " << n << " frames";
    }
    bool visible = false;
    // The second pointer is null: a caller may ask for the visibility alone.
    game().root().getFsm().processEvent(LocationBubbleEvents::IsReactiveTextVisible(&visible, nullptr));
    EXPECT_TRUE(visible);
}

// Drawn over the yard in the configured colour at the text's place.
TEST_F(CursorTooltipsTest, TheGatesTooltipIsDrawnBesideTheCursor)
{
    // Keeps the lower 24 bits, as the pixels are compared by colour without the top byte.
    const std::uint32_t colour = TooltipPlay::config(game()).cursorTooltip_.font.color & 0xFFFFFF;
    moveTo(game(), gate_);
    game().step(frame);
    ASSERT_FALSE(autoTip().isShown());
    // Counts pixels near the font's colour in a box around the text, four pixels wider on each
    // side. It reaches a text height above and below the position because the letters stand mostly
    // above it.
    const auto box = [&](const GameHarness::Frame& picture) {
        const Vector3& at = autoTip().getText().getPosition();
        const float w = autoTip().getText().getWidth();
        const float h = autoTip().getText().getHeight();
        return TooltipPlay::pixelsNear(picture, colour, int(at.x) - 4, int(at.y - h) - 4, int(at.x + w) + 4,
                                       int(at.y + h) + 4);
    };
    const int before = box(game().captureFrame(frame));
    ASSERT_LE(framesUntilAutoShown(), 10);
    const int after = box(game().captureFrame(frame));
    // The yard may hold pixels of that colour itself, so the count is compared with the one taken
    // before the tooltip showed, with a margin of 40 for a scene that moves.
    EXPECT_GT(after, before + 40) << "before " << before << ", after " << after;
}
}
