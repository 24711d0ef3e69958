// The gameplay's own fade over everything it draws, in the running game: its
// lengths, turning it round half-way, refusals, the opaque end of a fade-out,
// the input it keeps and the overlay read back from the window.
#include "game/src/fsm/fsm_gameplay_fade_hidden.h"
#include "game/src/fsm/fsm_gameplay_fade_visible.h"
#include "game/src/fsm/location/tests/location_play.h"
#include "game/src/fsm/root_base.h"
#include "game/src/fsm/tests/gameplay_probes.h"

#include "engine/internals/engine/scene_object2d.h"
#include "engine/internals/engine/texture.h"
#include "engine/internals/engine/texture_inst.h"
#include "engine/internals/engine/texture_man.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace
{
using FsmStates::GameplayFadeHidden;
using FsmStates::GameplayFadeVisible;
using LocationPlay::active;
using Events = std::vector<std::string>;

// A time step whose multiples are exact, so fade lengths come out in whole frames.
constexpr float step = 0.125f;

// What the recorder saw but the item pictures' question of every frame.
Events fadeEvents()
{
    // Builds a fresh list and leaves the recorder's own untouched, so a test can ask repeatedly
    // while events pile up. Tests clear the recorder themselves when they want to count from zero.
    Events events;
    for (const std::string& line : GameplayTest::Recorder::seen())
        if (line != "asked inventory")
            events.push_back(line);
    return events;
}

// Each test must start with the fade hidden and leave it hidden again: SetUp asserts the first and
// TearDown brings about the second, since a finished fade-out does not go away by itself.
class GameplayFadeTest : public LocationPlay::GameSuite
{
protected:
    void SetUp() override
    {
        ASSERT_NE(active<GameplayFadeHidden>(game()), nullptr);
        GameplayTest::Recorder::seen().clear();
        game().log().clear();
    }

    void TearDown() override
    {
        if (fade())
            request(GameplayEvents::ForceRemoveFade());
        EXPECT_NE(active<GameplayFadeHidden>(game()), nullptr);
        EXPECT_EQ(LocationPlay::errors(game()), "");
    }

    // Null while the fade is hidden. opacity() dereferences it without a check, so call that only
    // while an overlay is known to be up.
    static GameplayFadeVisible* fade() { return active<GameplayFadeVisible>(game()); }
    static float opacity() { return fade()->getOverlay().getOpacity(); }
    // Sends the event in at the root of the state machine. Where a test needs the result of one
    // particular state, it calls dispatch on that state instead.
    static void request(const Fini::Event& event) { game().root().getFsm().processEvent(event); }
    static void fadeIn(std::optional<float> duration, std::optional<std::string> texture = std::nullopt)
    {
        request(GameplayEvents::FadeIn(duration, std::move(texture)));
    }
    static void fadeOut(std::optional<float> duration, std::optional<std::string> texture = std::nullopt)
    {
        request(GameplayEvents::FadeOut(duration, std::move(texture)));
    }
};

struct FadeCase
{
    const char* name;
    bool fadeIn;
    // Without a value the configured time applies: 0.4 s is 3.2 steps of 0.125 s, so the end is
    // reached in the fourth frame, just as with 0.5 s.
    std::optional<float> duration;
    // Frames of 0.125 s until the opacity reaches its end; the configured time is 0.4 s.
    int frames;
};

const FadeCase fadeCases[] = {
    {"in, 0.5 s", true, 0.5f, 4},
    {"out, 0.5 s", false, 0.5f, 4},
    {"in, configured", true, std::nullopt, 4},
    {"out, configured", false, std::nullopt, 4},
    {"in, 0 s", true, 0.0f, 1},
    {"out, 0 s", false, 0.0f, 1},
};

TEST_F(GameplayFadeTest, AFadeInUncoversAndLeavesWhileAFadeOutStaysOpaqueAndSaysSoEveryFrame)
{
    for (const FadeCase& c : fadeCases)
    {
        SCOPED_TRACE(c.name);
        GameplayTest::Recorder::seen().clear();
        c.fadeIn ? fadeIn(c.duration) : fadeOut(c.duration);
        ASSERT_NE(fade(), nullptr);
        // Checked before any frame has run: the overlay must start at the right end at once, fully
        // opaque for a fade-in and fully clear for a fade-out.
        EXPECT_EQ(opacity(), c.fadeIn ? 1.0f : 0.0f);
        EXPECT_EQ(fade()->getOverlay().getQuad()->getAlphaBase(), opacity());
        EXPECT_EQ(fade()->getOverlay().getQuad()->getName().text, std::string(c.fadeIn ? "fade_in" : "fade_out"));

        // Stops one frame short of the end. For the 0 s cases this is no frame at all, which shows
        // that even they finish in a frame and not inside the request.
        game().step(step, c.frames - 1);
        ASSERT_NE(fade(), nullptr);
        EXPECT_NE(opacity(), c.fadeIn ? 0.0f : 1.0f) << "not over a frame early";
        EXPECT_EQ(fadeEvents(), Events{});

        game().step(step);
        if (c.fadeIn)
        {
            EXPECT_EQ(fade(), nullptr) << "gone in the frame the fade-in ended";
            EXPECT_EQ(fadeEvents(), (Events{"FadeInFinished", "ForceRemoveFade"}));
        }
        else
        {
            ASSERT_NE(fade(), nullptr);
            EXPECT_EQ(opacity(), 1.0f);
            game().step(step, 2);
            ASSERT_NE(fade(), nullptr) << "a finished fade-out stays";
            // One event from the frame that ended the fade and one from each of the two frames
            // after it.
            EXPECT_EQ(fadeEvents(), (Events{"FadeOutFinished", "FadeOutFinished", "FadeOutFinished"}));
            // Without this the next case, a fade-in, would turn this overlay round instead of
            // starting from the hidden state.
            request(GameplayEvents::ForceRemoveFade());
            EXPECT_EQ(fade(), nullptr);
        }
    }
}

struct ReversalCase
{
    const char* name;
    bool firstFadeIn;
    int framesBefore;
    float reached;
    int framesAfter;
    // The first entry is the end of the fade that was cut short; the others come from the fade
    // that replaced it.
    Events events;
};

TEST_F(GameplayFadeTest, ARequestTheOtherWayTurnsTheFadeRoundFromTheOpacityReached)
{
    // Both fades last 1 s, so a frame moves the opacity by 0.125. Out for 3 frames reaches 0.375,
    // and the way back to 0 takes 3 more; in for 2 frames reaches 0.75, and the way up to 1 takes
    // 2.
    const ReversalCase cases[] = {
        {"out, then in", false, 3, 0.375f, 3, {"FadeOutFinished", "FadeInFinished", "ForceRemoveFade"}},
        {"in, then out", true, 2, 0.75f, 2, {"FadeInFinished", "FadeOutFinished"}},
    };
    for (const ReversalCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        GameplayTest::Recorder::seen().clear();
        c.firstFadeIn ? fadeIn(1.0f) : fadeOut(1.0f);
        game().step(step, c.framesBefore);
        ASSERT_NEAR(opacity(), c.reached, 1e-6f);

        c.firstFadeIn ? fadeOut(1.0f) : fadeIn(1.0f);
        ASSERT_NE(fade(), nullptr);
        // No frame has run since the request, so the event must have been sent while the request
        // was handled.
        EXPECT_EQ(fadeEvents(), Events{c.events.front()}) << "the cut fade is finished at once, once";
        EXPECT_NEAR(opacity(), c.reached, 1e-6f);
        EXPECT_EQ(fade()->getOverlay().getQuad()->getAlphaBase(), opacity());
        EXPECT_EQ(fade()->getOverlay().getQuad()->getName().text, std::string(c.firstFadeIn ? "fade_out" : "fade_in"));

        // A new fade taking its full second from here would need 8 frames, and its finishing event
        // would be missing below.
        game().step(step, c.framesAfter);
        EXPECT_EQ(fadeEvents(), c.events) << "the rest of the way took the share of the time left";
        // A completed fade-in has already removed itself; only the case that ends in a fade-out
        // still has an overlay to clear.
        if (fade())
            request(GameplayEvents::ForceRemoveFade());
    }
}

TEST_F(GameplayFadeTest, ARequestTheWayTheFadeAlreadyGoesIsRefusedAndChangesNothing)
{
    struct Case
    {
        const char* name;
        bool fadeIn;
        float duration;
        int frames;
        const char* warning;
    };
    const Case cases[] = {
        {"in during a fade-in", true, 1.0f, 1, "ignoring gameplay fade-in attempt (already fading in)"},
        {"out during a fade-out", false, 1.0f, 1, "ignoring gameplay fade-out attempt (already fading out)"},
        {"out after a fade-out", false, 0.0f, 1, "ignoring gameplay fade-out attempt (already fading out)"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        game().log().clear();
        c.fadeIn ? fadeIn(c.duration) : fadeOut(c.duration);
        game().step(step, c.frames);
        ASSERT_NE(fade(), nullptr);
        // Kept to compare by address: the same quad afterwards means the refused request did not
        // rebuild the overlay.
        const SceneObject2d* quad = fade()->getOverlay().getQuad();
        const float reached = opacity();
        // Cleared only after the frames above, because the fade-out of 0 s has already reported
        // its end in them.
        GameplayTest::Recorder::seen().clear();

        // Asks for 0 s, unlike the running fades' 1 s: had it been accepted, the next frame would
        // jump to the end instead of moving by 0.125.
        const Fini::Result result =
            c.fadeIn ? fade()->dispatch(GameplayEvents::FadeIn(0.0f)) : fade()->dispatch(GameplayEvents::FadeOut(0.0f));
        EXPECT_EQ(result.kind, Fini::Result::Kind::Unhandled);
        EXPECT_EQ(game().log().count(c.warning), 1u);
        EXPECT_EQ(fade()->getOverlay().getQuad(), quad);
        EXPECT_EQ(opacity(), reached);
        EXPECT_EQ(fadeEvents(), Events{});
        // The finished fade-out stands at 1 and has no further to move, so only the running fades
        // are measured.
        if (c.duration > 0.0f)
        {
            game().step(step);
            EXPECT_NEAR(std::abs(opacity() - reached), 0.125f, 1e-6f) << "still at the first request's speed";
        }
        request(GameplayEvents::ForceRemoveFade());
    }
}

TEST_F(GameplayFadeTest, WhileTheOverlayShowsTheGameplaysInputStopsAtIt)
{
    fadeOut(0.0f);
    game().step(step);
    ASSERT_NE(fade(), nullptr);
    FsmStates::Gameplay& gameplay = *active<FsmStates::Gameplay>(game());

    const FsmEvents::MouseEvent click(FsmEvents::MouseEvent::LeftPress, 500, 400);
    const FsmEvents::KeyboardEvent key(FsmEvents::KeyboardEvent::KeyDown, 'A');
    // Starts out set, so that finding it empty afterwards proves the handler cleared it through
    // the pointer in the event.
    std::optional<CrcString> cursor = CrcString("arrow");
    const FsmEvents::UpdateCursor cursorQuestion(500, 400, &cursor);
    for (const Fini::Event* event : std::initializer_list<const Fini::Event*>{&click, &key, &cursorQuestion})
        EXPECT_EQ(gameplay.dispatch(*event).kind, Fini::Result::Kind::Handled);
    EXPECT_FALSE(cursor.has_value()) << "no cursor over the overlay";
}

// The cast keeps the lowest 8 bits after the shift: 0 gives blue, 8 green and 16 red.
std::uint8_t channel(std::uint32_t argb, int shift)
{
    return static_cast<std::uint8_t>(argb >> shift);
}

TEST_F(GameplayFadeTest, TheOverlayIsDrawnOverTheLocationAtItsOpacity)
{
    const GameHarness::Frame before = game().captureFrame(step);
    const std::uint32_t x = before.width / 2;
    const std::uint32_t y = before.height / 2;
    const std::uint32_t under = before.pixel(x, y);
    // White blended over white would stay white, and the checks below could not tell a drawn
    // overlay from a missing one.
    ASSERT_NE(under & 0xFFFFFFu, 0xFFFFFFu) << "the location is not white where the test looks";

    fadeOut(1.0f, std::string("common/white"));
    game().step(step, 3);
    // The fourth frame brings the opacity to one half.
    const std::uint32_t half = game().captureFrame(step).pixel(x, y);
    // At one half, each channel lies midway between the white overlay and the location: 55
    // underneath gives (255 + 55) / 2 = 155. The tolerance of 2 allows for rounding.
    for (int shift : {0, 8, 16})
        EXPECT_NEAR(channel(half, shift), (255 + channel(under, shift)) / 2.0, 2.0) << "channel at bit " << shift;

    // Four more frames take the opacity from 0.5 to 1; the captured frame after them shows the
    // overlay staying opaque. The alpha bits are forced on so that only the colour counts.
    game().step(step, 4);
    EXPECT_EQ(game().captureFrame(step).pixel(x, y) | 0xFF000000u, 0xFFFFFFFFu) << "opaque once the fade-out ended";

    request(GameplayEvents::ForceRemoveFade());
    // An exact match, so the location's picture at this pixel must not change during the test.
    EXPECT_EQ(game().captureFrame(step).pixel(x, y), under) << "nothing is left over once the fade is removed";
}
}
