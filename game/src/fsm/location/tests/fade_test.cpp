// The location's fade region in the running game: fade lengths, cutting a
// fade short, the quad's look, and the input a fade keeps from the location.
#include "game/src/fsm/location/fade_hidden.h"
#include "game/src/fsm/location/fade_visible.h"
#include "game/src/fsm/location/tests/location_play.h"

#include "engine/internals/engine/material.h"
#include "engine/internals/engine/render_wnd.h"
#include "engine/internals/engine/material_inst.h"
#include "engine/internals/engine/material_man.h"
#include "engine/internals/engine/scene_object2d.h"
#include "engine/internals/engine/texture.h"
#include "engine/internals/engine/texture_inst.h"
#include "engine/internals/engine/texture_man.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace
{
using FsmStates::LocationStates::FadeHidden;
using FsmStates::LocationStates::FadeVisible;
using LocationPlay::active;
using LocationPlay::EventProbe;

// A time step whose multiples are exact, so fade lengths come out in whole frames.
constexpr float step = 0.125f;

// Every test leaves the fade region hidden again.
class FadeTest : public LocationPlay::GameSuite
{
protected:
    // Each test must start with the fade region hidden. The event probe and the log are emptied
    // because the tests compare them in full or count entries, so leftovers from an earlier test
    // would break those checks.
    void SetUp() override
    {
        ASSERT_NE(active<FadeHidden>(game()), nullptr);
        EventProbe::seen().clear();
        game().log().clear();
    }

    void TearDown() override
    {
        // A test may end in the middle of a fade, so the game is stepped on, for a limited number
        // of frames, until the region is hidden. The errors are read only afterwards, so the end
        // of the fade is covered too.
        EXPECT_TRUE(LocationPlay::stepUntil(
            game(), [&] { return active<FadeHidden>(game()) != nullptr; }, 100));
        EXPECT_EQ(LocationPlay::errors(game()), "");
    }

    // Null whenever the region is not showing a fade, which is how the tests tell that one has
    // ended. Ask again after each request or step instead of keeping the pointer, since another
    // fade may have taken over.
    static FadeVisible* fade() { return active<FadeVisible>(game()); }
    static void request(const Fini::Event& event) { game().root().getFsm().processEvent(event); }

    // Frames until the fade region is hidden again, at most limit.
    static int framesToHidden(int limit = 100)
    {
        // The region is checked before each step, so the result is 0 if it is already hidden. A
        // result equal to the limit does not prove that the fade ended.
        int frames = 0;
        while (fade() && frames < limit)
        {
            game().step(step);
            ++frames;
        }
        return frames;
    }
};

// Pixels whose colour differs, the cursor aside (a fade gives it another
// look); the window's alpha is not shown.
std::size_t differingColours(const GameHarness::Frame& a, const GameHarness::Frame& b, const RenderWnd& window)
{
    // The 64 is added to the pixel's coordinate, not subtracted from the mouse position, so a
    // cursor near the left or top edge cannot make an unsigned value wrap around.
    const auto nearCursor = [&](std::uint32_t x, std::uint32_t y) {
        return x + 64 >= window.getMouseX() && x < window.getMouseX() + 64 && y + 64 >= window.getMouseY() &&
               y < window.getMouseY() + 64;
    };
    std::size_t differing = 0;
    // The bounds come from the first frame alone, so the second must be at least as large. The XOR
    // leaves a bit set where the pixels differ, and the mask drops the top byte, the alpha.
    for (std::uint32_t y = 0; y < a.height; ++y)
        for (std::uint32_t x = 0; x < a.width; ++x)
            differing += !nearCursor(x, y) && ((a.pixel(x, y) ^ b.pixel(x, y)) & 0xffffffu) != 0;
    return differing;
}

// One request and its expected course. An empty duration leaves the choice to the configured time.
struct FadeCase
{
    const char* name;
    bool fadeIn;
    std::optional<float> duration;
    // Frames of 0.125 s the fade takes; the configured time is 0.4 s.
    int frames;
    // Opacity change in the first frame.
    float firstStep;
};

// The first change is the step divided by the duration: 0.125 / 0.5 = 0.25 and 0.125 / 0.4 =
// 0.3125. At 0.4 s three frames reach only 0.9375, so a fourth is needed. Zero and negative
// durations end in the first frame.
const FadeCase fadeCases[] = {
    {"in, 0.5 s", true, 0.5f, 4, 0.25f},
    {"out, 0.5 s", false, 0.5f, 4, 0.25f},
    {"in, configured", true, std::nullopt, 4, 0.3125f},
    {"out, configured", false, std::nullopt, 4, 0.3125f},
    {"in, 0 s", true, 0.0f, 1, 1.0f},
    {"out, 0 s", false, 0.0f, 1, 1.0f},
    {"in, negative", true, -2.0f, 1, 1.0f},
    {"out, negative", false, -2.0f, 1, 1.0f},
};

TEST_F(FadeTest, EachFadeRunsItsLengthFromItsStartAndPostsItsFinishedEventOnce)
{
    // The cases share one running game. Each one runs its fade to the end, so the next request
    // again starts from the hidden region.
    for (const FadeCase& c : fadeCases)
    {
        SCOPED_TRACE(c.name);
        EventProbe::seen().clear();
        if (c.fadeIn)
            request(LocationEvents::FadeIn(c.duration));
        else
            request(LocationEvents::FadeOut(c.duration));
        ASSERT_NE(fade(), nullptr);
        EXPECT_EQ(fade()->getOpacity(), c.fadeIn ? 1.0f : 0.0f);
        EXPECT_EQ(fade()->getQuad()->getAlphaBase(), c.fadeIn ? 1.0f : 0.0f);
        // A one-frame fade is gone after its first step, and fade() would then be null, so the
        // opacity after a step is checked only for longer fades.
        if (c.frames > 1)
        {
            game().step(step);
            EXPECT_NEAR(fade()->getOpacity(), c.fadeIn ? 1.0f - c.firstStep : c.firstStep, 1e-6f);
            EXPECT_EQ(fade()->getQuad()->getAlphaBase(), fade()->getOpacity());
            EXPECT_TRUE(EventProbe::seen().empty());
            // The frame already stepped above is added back to the count.
            EXPECT_EQ(framesToHidden() + 1, c.frames);
        }
        else
        {
            EXPECT_EQ(framesToHidden(), c.frames);
        }
        // Comparing the whole list also catches a second finished event or one of the wrong kind.
        EXPECT_EQ(EventProbe::seen(), std::vector<std::string>{c.fadeIn ? "FadeInFinished" : "FadeOutFinished"});
    }
}

TEST_F(FadeTest, AFadeInCutsAFadeOutShortAndRunsBackFromTheOpacityReached)
{
    request(LocationEvents::FadeOut(1.0f));
    // Three frames of 0.125 s in a 1 s fade bring the opacity to 0.375.
    game().step(step, 3);
    ASSERT_NE(fade(), nullptr);
    ASSERT_NEAR(fade()->getOpacity(), 0.375f, 1e-6f);

    request(LocationEvents::FadeIn(1.0f));
    game().step(step);
    EXPECT_EQ(EventProbe::seen(), std::vector<std::string>{"FadeOutFinished"})
        << "the cut fade-out is finished at once";
    // 0.375 less one frame's 0.125 gives 0.25. Had the fade-in begun at full opacity, it would
    // stand at 0.875 here.
    EXPECT_NEAR(fade()->getOpacity(), 0.25f, 1e-6f) << "the fade-in goes on from where the fade-out stood";
    EXPECT_EQ(fade()->getQuad()->getName().text, std::string("fade_in"));
    EXPECT_EQ(framesToHidden(), 2) << "0.375 of a 1 s fade, less the frame already run";
    EXPECT_EQ(EventProbe::seen(), (std::vector<std::string>{"FadeOutFinished", "FadeInFinished"}));
}

TEST_F(FadeTest, ASecondRequestOfTheRunningKindIsIgnoredWithAWarning)
{
    request(LocationEvents::FadeIn(1.0f));
    game().step(step);
    const float reached = fade()->getOpacity();
    // The event goes straight to the state because its result is needed. The duration of 0 makes a
    // wrongly accepted request visible: the fade would be over after the next step.
    EXPECT_EQ(fade()->dispatch(LocationEvents::FadeIn(0.0f)).kind, Fini::Result::Kind::Unhandled);
    EXPECT_EQ(game().log().count("ignoring location fade-in attempt (already fading in)"), 1u);
    EXPECT_EQ(fade()->getOpacity(), reached);
    game().step(step);
    EXPECT_NE(fade(), nullptr) << "the ignored request did not shorten the running fade";
}

TEST_F(FadeTest, TheQuadCoversTheScreenWithBlackUnlessTheRequestNamesItsLook)
{
    request(LocationEvents::FadeOut(1.0f));
    ASSERT_NE(fade(), nullptr);
    SceneObject2d& quad = *fade()->getQuad();
    EXPECT_EQ(quad.getName().text, std::string("fade_out"));
    EXPECT_EQ(quad.getWidth(), 1024.0f);
    EXPECT_EQ(quad.getHeight(), 768.0f);
    EXPECT_EQ(&quad.getTexture()->getTextureResource(), TextureMan::instance()->loadResource("common/black").get());
    // Read before the next request, because fade() then gives the fade-in with its own quad.
    const Material* defaultMaterial = quad.getMaterialInst()->getMaterial();

    // No frame is stepped in between, so the new look must be in place as soon as the request has
    // been processed.
    request(LocationEvents::FadeIn(1.0f, std::string("common/white"), std::string("/materials/quad_tex_additive")));
    SceneObject2d& other = *fade()->getQuad();
    EXPECT_EQ(&other.getTexture()->getTextureResource(), TextureMan::instance()->loadResource("common/white").get());
    EXPECT_EQ(other.getMaterialInst()->getMaterial(),
              MaterialMan::instance()->loadResource("/materials/quad_tex_additive").get());
    EXPECT_NE(other.getMaterialInst()->getMaterial(), defaultMaterial);
}

// A fade at full opacity hides the location only when nothing of it could
// show through: black with the usual material covers the screen's middle,
// black added to the picture leaves every pixel as it was.
TEST_F(FadeTest, AFadeAtFullOpacityHidesTheLocationOnlyWhenItCoversIt)
{
    const GameHarness::Frame unfaded = game().captureFrame(0.0f);
    // The sample lies halfway across and a third of the way down. It must not be black without a
    // fade, or the black found there at the end would prove nothing.
    const std::uint32_t middle = unfaded.pixel(unfaded.width / 2, unfaded.height / 3) & 0xffffffu;
    ASSERT_NE(middle, 0u) << "the location shows black without a fade";

    // A fade-in starts opaque, and frames of no time keep it so.
    request(LocationEvents::FadeIn(1.0f, std::string("common/black"), std::string("/materials/quad_tex_additive")));
    ASSERT_NE(fade(), nullptr);
    const GameHarness::Frame added = game().captureFrame(0.0f);
    EXPECT_EQ(fade()->getOpacity(), 1.0f);
    EXPECT_FALSE(fade()->hidesLocation());
    EXPECT_EQ(differingColours(added, unfaded, game().window()), 0u);
    // All 8 frames of the 1 s fade are still to run, so the captured frame used up no time.
    // Running them also hides the region, so the next fade-in starts from full opacity.
    EXPECT_EQ(framesToHidden(), 8);

    request(LocationEvents::FadeIn(1.0f));
    ASSERT_NE(fade(), nullptr);
    const GameHarness::Frame black = game().captureFrame(0.0f);
    EXPECT_TRUE(fade()->hidesLocation());
    EXPECT_EQ(black.pixel(black.width / 2, black.height / 3) & 0xffffffu, 0u);
}

TEST_F(FadeTest, WhileAFadeShowsThePlayersInputGoesNoFurther)
{
    request(LocationEvents::FadeOut(1.0f));
    ASSERT_NE(fade(), nullptr);
    FsmStates::Location& location = LocationPlay::location(game());

    const FsmEvents::MouseEvent click(FsmEvents::MouseEvent::LeftPress, 500, 400);
    const FsmEvents::KeyboardEvent key(FsmEvents::KeyboardEvent::KeyDown, 'A');
    // The cursor is set beforehand, so finding it empty at the end shows that the question was
    // answered with no cursor and not merely left alone.
    std::optional<CrcString> cursor = CrcString("arrow");
    const FsmEvents::UpdateCursor cursorQuestion(500, 400, &cursor);
    const GameplayEvents::QueryPuzzleSkipOrHint skipOrHint;
    // The list holds pointers, so events of different types can go through one loop uncopied. The
    // events must outlive it.
    const std::initializer_list<const Fini::Event*> input{&click, &key, &cursorQuestion, &skipOrHint};
    for (const Fini::Event* event : input)
        EXPECT_EQ(location.dispatch(*event).kind, Fini::Result::Kind::Handled);
    EXPECT_FALSE(cursor.has_value()) << "no cursor over a fade";
}
}
