/*
 * Checks the short texts that float over a location, one at a set place and one beside the cursor,
 * by posting events to a running game and reading back both the text scenes and the drawn pixels.
 * A posted event takes effect only when the game next steps or captures a frame, so each check
 * follows one of these. The tests of a suite share one game, which is why the main fixture hides
 * all texts before and after each test. Durations are measured by stepping until a text is gone
 * and counting the frames. The last suite changes the inventory and therefore has a game to
 * itself.
 */
#include "engine/font_man.h"
#include "engine/scene_text.h"
#include "fsm/fsm_game_script_context.h"
#include "fsm/fsm_location_explore_core.h"
#include "fsm/game_events.h"
#include "fsm/location/bubble_sample_reactive.h"
#include "fsm/location/main_explore.h"
#include "fsm/location/tests/location_play.h"
#include "gamecore/explore.h"
#include "gamecore/explore_object.h"
#include "gamecore/explore_object_state.h"
#include "gamecore/inventory.h"
#include "gamecore/model.h"
#include "localization/string_base.h"
#include "serialize/wide_text.h"
#include "spec/location/bubble_free_reactive.h"
#include "spec/location/bubble_mouse_reactive.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <optional>
#include <string>

namespace BubblesTest
{
using FsmStates::LocationStates::ReactiveTextScene;
using FsmStates::LocationStates::BubbleStates::FreeReactive;
using FsmStates::LocationStates::BubbleStates::MouseReactive;
using FsmStates::LocationStates::BubbleStates::SampleReactive;
using Harness::active;
using Harness::frame;
using Harness::post;
using WideText::fromUtf8;

// The sample configuration's reactive texts: their colour, time and offset.
constexpr std::uint32_t textColour = 0xFFF4D8;
// This time and the offsets below repeat the sample configuration rather than read it, so a change
// there has to be made here too. Both kinds of text fall back on this time when the event gives
// none.
constexpr float configuredTime = 3.0f;
constexpr float displaceX = 30.0f;
constexpr float displaceY = -30.0f;

// Looks the text up in the game's own string table, so the expectations follow the wording of the
// data. It needs a running game, since the table is reached through its instance.
std::wstring textOf(const char* id)
{
    return fromUtf8(StringBase::instance()->getString(CrcString(id)));
}

class BubblesTest : public LocationPlay::GameSuite
{
protected:
    // Texts are hidden before the log is cleared, so that the error check in TearDown covers the
    // test alone and not what came before it.
    void SetUp() override
    {
        hideAll();
        game().log().clear();
    }

    void TearDown() override
    {
        EXPECT_EQ(Harness::errors(game()), "");
        hideAll();
    }

    void hideAll()
    {
        post(game(), LocationBubbleEvents::ForceHideAllBubbles());
        game().step(frame);
    }

    // Dereferences the active state unchecked, so the location must already be running. The
    // reference belongs to that state and is good only while the state lives; framesShown holds it
    // across steps.
    static const ReactiveTextScene& freeText() { return active<FreeReactive>(game())->getTextScene(); }
    static const ReactiveTextScene& mouseText() { return active<MouseReactive>(game())->getTextScene(); }

    // Drops the depth, as the expected places are given in two dimensions.
    static Vector2 placeOf(const ReactiveTextScene& scene)
    {
        const Vector3& position = scene.getText().getPosition();
        return {position.x, position.y};
    }

    // Steps while the text shows, at most the frames given; the frames it showed.
    static int framesShown(const ReactiveTextScene& scene, int most = 60)
    {
        int frames = 0;
        // The cap keeps a text that never hides from hanging the test. It has to stay above the
        // frames the configured 3 s take, or the measured time would be cut short.
        while (scene.isShown() && frames < most)
        {
            game().step(frame);
            ++frames;
        }
        return frames;
    }

    // The pixels of the texts' colour in a 320 by 80 box around the text's
    // place, the baseline of its first line.
    static int textPixels(const GameHarness::Frame& picture, Vector2 from)
    {
        int count = 0;
        // The box is taken in unsigned numbers, so the place must lie at least 40 below the top,
        // or the start wraps round and nothing is counted. A place of 200, 300 reads x from 200 to
        // 519 and y from 260 to 339.
        for (std::uint32_t y = std::uint32_t(from.y) - 40; y < std::uint32_t(from.y) + 40; ++y)
            for (std::uint32_t x = std::uint32_t(from.x); x < std::uint32_t(from.x) + 320; ++x)
            {
                const std::uint32_t rgb = picture.pixel(x, y) & 0xFFFFFF;
                if (nearTextColour(rgb))
                    ++count;
            }
        return count;
    }

    // Each channel may be off by 24, which lets in slightly blended pixels: for 0xFFF4D8 red from
    // 231, green from 220 and blue from 192 to 240.
    static bool nearTextColour(std::uint32_t rgb)
    {
        for (int shift : {0, 8, 16})
            if (std::abs(int((rgb >> shift) & 0xFF) - int((textColour >> shift) & 0xFF)) > 24)
                return false;
        return true;
    }
};

TEST_F(BubblesTest, FreeTextsShowAtTheirPlaceInTheirFontForTheirTime)
{
    struct Case
    {
        const char* name;
        std::optional<Vector3> position;
        std::optional<float> time;
        std::optional<std::string> font;
        Vector2 place;
        float shownFor;
        const char* expectedFont;
    };
    const Case cases[] = {
        {"everything given", Vector3(120.0f, 200.0f, 0.0f), 1.0f, "/engine/fonts/system", {120.0f, 200.0f}, 1.0f,
         "/engine/fonts/system"},
        {"nothing given", std::nullopt, std::nullopt, std::nullopt, {FreeReactive::startX, FreeReactive::startY},
         configuredTime, "/fonts/body"},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        // Both cases show the same string. That works because framesShown runs the first one out;
        // while still showing, it would simply go on with its old time and place.
        post(game(), LocationBubbleEvents::ShowFreeReactiveText(CrcString("hints/idle_well"), test.time, test.font,
                                                                 test.position));
        game().step(frame);
        ASSERT_TRUE(freeText().isShown());
        EXPECT_EQ(freeText().getText().getText(), textOf("hints/idle_well"));
        EXPECT_EQ(placeOf(freeText()), test.place);
        // Compares font objects, not names, so it relies on the font manager handing out the same
        // object for the same path.
        EXPECT_EQ(freeText().getText().getFont(), FontMan::instance()->getFont(test.expectedFont).get());
        const int frames = framesShown(freeText());
        // Counting starts after the step that brought the text up and goes by whole frames, hence
        // the slack of one and a half frames.
        EXPECT_NEAR(frames * frame, test.shownFor, 1.5f * frame);
    }
    EXPECT_FALSE(mouseText().isShown()) << "the mouse's text is another";
}

TEST_F(BubblesTest, TheTextShownAgainGoesOnAndAnotherReplacesIt)
{
    const auto show = [&](const char* id, float time) {
        post(game(), LocationBubbleEvents::ShowFreeReactiveText(CrcString(id), time, std::nullopt, std::nullopt));
        game().step(frame);
    };
    show("hints/idle_well", 1.0f);
    game().step(frame, 4);
    // By now the text has used part of its 1 s. Were the new 5 s taken up, it would show for far
    // more than the 6 frames allowed below.
    show("hints/idle_well", 5.0f);
    EXPECT_LE(framesShown(freeText()), 6) << "the same text was started again";

    show("hints/idle_well", 1.0f);
    show("hints/gate_open", 1.0f);
    EXPECT_EQ(freeText().getText().getText(), textOf("hints/gate_open"));
    EXPECT_NEAR(framesShown(freeText()) * frame, 1.0f, 1.5f * frame);
}

TEST_F(BubblesTest, MouseTextsShowBesideTheCursorForTheConfiguredTime)
{
    game().pushMouseMove(300, 400);
    game().step(frame);
    // The step before this lets the game take in the move. The place is then expected from the
    // position the game itself holds, with the text to the right of it and above: 300, 400 would
    // give 330, 370.
    const Vector2 mouse = game().root().getMousePos();
    post(game(), LocationBubbleEvents::ShowMouseReactiveText(CrcString("hints/gate_open")));
    game().step(frame);
    ASSERT_TRUE(mouseText().isShown());
    EXPECT_EQ(mouseText().getText().getText(), textOf("hints/gate_open"));
    EXPECT_EQ(placeOf(mouseText()), Vector2(mouse.x + displaceX, mouse.y + displaceY));
    EXPECT_EQ(mouseText().getText().getFont(), FontMan::instance()->getFont("/fonts/body").get());
    EXPECT_FALSE(freeText().isShown());
    EXPECT_NEAR(framesShown(mouseText()) * frame, configuredTime, 1.5f * frame);
}

// The pixels a frame changed from another, as a box: left, top, right, bottom (inclusive).
std::array<std::uint32_t, 4> changedBox(const GameHarness::Frame& before, const GameHarness::Frame& after)
{
    // Starts inside out, so the first changed pixel sets all four sides. If nothing changed, left
    // stays greater than right, which the caller takes as no text drawn.
    std::array<std::uint32_t, 4> box{after.width, after.height, 0, 0};
    for (std::uint32_t y = 0; y < after.height; ++y)
        for (std::uint32_t x = 0; x < after.width; ++x)
            if ((before.pixel(x, y) & 0xFFFFFF) != (after.pixel(x, y) & 0xFFFFFF))
                box = {std::min(box[0], x), std::min(box[1], y), std::max(box[2], x), std::max(box[3], y)};
    return box;
}

// Near an edge the text moves in rather than losing its end.
TEST_F(BubblesTest, AMouseTextNearAnEdgeIsDrawnWholeInsideTheScreen)
{
    struct Case
    {
        const char* name;
        int x, y;
    };
    // The middle has to come first, as its size is the measure for the others. With the plain
    // offset the text would start at x 1040 by the right edge, past a width of 1024, and at y -28
    // in the top corner.
    const Case cases[] = {{"middle", 300, 400}, {"right edge", 1010, 400}, {"bottom edge", 300, 760},
                          {"top left corner", 2, 2}};
    std::optional<std::array<std::uint32_t, 2>> size;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The same string is used in every case, so the last one must be gone for the text to be
        // placed anew.
        hideAll();
        game().pushMouseMove(c.x, c.y);
        game().step(frame);
        // Both pictures are taken with time held still and the cursor already moved, so the text
        // is all that should differ between them.
        const GameHarness::Frame before = game().captureFrame(0.0f);
        post(game(), LocationBubbleEvents::ShowMouseReactiveText(CrcString("hints/shards_missing")));
        const GameHarness::Frame after = game().captureFrame(0.0f);
        const auto [left, top, right, bottom] = changedBox(before, after);
        ASSERT_LT(left, right) << "no text drawn";
        const std::array<std::uint32_t, 2> drawn{right - left, bottom - top};
        if (!size)
            size = drawn;
        EXPECT_EQ(drawn, *size) << "the whole text, as in the middle";
    }
}

TEST_F(BubblesTest, HidingAllBubblesHidesEveryLocationText)
{
    // Both events go out before a single step, which also shows that neither text pushes out the
    // other.
    post(game(), LocationBubbleEvents::ShowFreeReactiveText(CrcString("hints/idle_well"), std::nullopt, std::nullopt,
                                                             std::nullopt));
    post(game(), LocationBubbleEvents::ShowMouseReactiveText(CrcString("hints/gate_open")));
    game().step(frame);
    ASSERT_TRUE(freeText().isShown());
    ASSERT_TRUE(mouseText().isShown());
    post(game(), LocationBubbleEvents::ForceHideAllBubbles());
    game().step(frame);
    EXPECT_FALSE(freeText().isShown());
    EXPECT_FALSE(mouseText().isShown());
    EXPECT_FALSE(active<SampleReactive>(game())->getTextScene().isShown()) << "the sample never shows";
}

// Drawn over the location; a paused game keeps drawing the text and its time stands still.
TEST_F(BubblesTest, TextsAreDrawnOverTheLocationAndWaitOutAPause)
{
    const Vector2 place(200.0f, 300.0f);
    // Pixels of the location may come near the text's colour, so later counts are compared with
    // this one instead of with zero.
    const int before = textPixels(game().captureFrame(frame), place);
    post(game(), LocationBubbleEvents::ShowFreeReactiveText(CrcString("hints/idle_well"), 0.5f, std::nullopt,
                                                             Vector3(place.x, place.y, 0.0f)));
    const int shown = textPixels(game().captureFrame(frame), place);
    EXPECT_GT(shown, before + 200) << "no text drawn at its place";

    post(game(), GameEvents::Pause());
    game().step(frame, 10);
    EXPECT_TRUE(freeText().isShown()) << "its time ran during the pause";
    EXPECT_GT(textPixels(game().captureFrame(frame), place), before + 200) << "not drawn during the pause";
    post(game(), GameEvents::Unpause());
    // The unpause is taken in by the first of these steps. Only what was left of the 0.5 s may
    // still run.
    EXPECT_LE(framesShown(freeText()), 7);
    EXPECT_LE(textPixels(game().captureFrame(frame), place), before + 10);
}

// The yard's idle script, through the script function, floats its text from the well.
TEST_F(BubblesTest, TheYardsIdleScriptFloatsItsTextFromTheWell)
{
    const std::wstring idleText = textOf("hints/idle_well");
    ASSERT_TRUE(LocationPlay::stepUntil(
        game(), [&] { return freeText().isShown() && freeText().getText().getText() == idleText; }, 400))
        << "nothing shown after idling";
    EXPECT_EQ(placeOf(freeText()), Vector2(260.0f, 470.0f));
}

// A game of its own: the hook, once held, stays held.
class YardIdleTest : public LocationPlay::GameSuite
{
};

TEST_F(YardIdleTest, TheWellGlintsOnlyWhileTheHookLiesInIt)
{
    const std::wstring idleText = textOf("hints/idle_well");
    // Unlike freeText, this copes with the state not being active, and it compares the string so
    // that another free text does not count.
    const auto glints = [&] {
        const auto* free = active<FreeReactive>(game());
        return free && free->getTextScene().isShown() && free->getTextScene().getText().getText() == idleText;
    };
    ASSERT_TRUE(LocationPlay::stepUntil(game(), glints, 400)) << "nothing shown after idling";
    // Without this the text already showing would satisfy the second wait at once.
    post(game(), LocationBubbleEvents::ForceHideAllBubbles());
    game().step(frame);
    ASSERT_FALSE(glints());
    Harness::gameState(game()).getModel().getInventory().addItem("hook");
    // Waits out the full 400 steps. The same limit was enough for the text to appear above, which
    // is what gives its absence here a meaning.
    EXPECT_FALSE(LocationPlay::stepUntil(game(), glints, 400)) << "the well glints with the hook taken";
}
}
