// The HUD drawn over the sample yard and read back from the window: its strip
// along the bottom while it shows, and nothing of it once a hide has ended,
// compared with the same view drawn without any HUD.
#include "game/src/fsm/gameplay.h"
#include "game/src/fsm/hud/hud_events.h"
#include "game/src/fsm/location/tests/location_play.h"
#include "game/src/spec/hud/hud.h"

#include "engine/internals/engine/gui/gui_manager.h"
#include "engine/internals/engine/gui/widget.h"
#include "fini/fsm.h"
#include "fini/state_registration.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>

namespace
{
using LocationPlay::active;
using LocationPlay::frame;

// Takes the HUD's place in the gameplay state and draws nothing.
class NoHud : public Fini::State<FsmStates::Gameplay, NoHud, FsmStates::Gameplay::HudRegion>
{
};

const Fini::StateRegistration<NoHud> noHudRegistration;

// Colours of tools/make-hud: the pause button's bars and the strip's band.
constexpr std::uint32_t PauseMark = 0xefe6d2;
constexpr int PauseMarkX = 29;
constexpr int PauseMarkY = 733;
// The strip and the puzzle panel above it keep below this row.
constexpr int HudTop = 620;

bool near(std::uint32_t actual, std::uint32_t expected)
{
    for (const int shift : {0, 8, 16})
        if (std::abs(int((actual >> shift) & 0xff) - int((expected >> shift) & 0xff)) > 6)
            return false;
    return true;
}

// The pixels of the bottom rows that differ between two frames.
int differingPixels(const GameHarness::Frame& a, const GameHarness::Frame& b)
{
    int count = 0;
    for (std::uint32_t y = HudTop; y < a.height; ++y)
        for (std::uint32_t x = 0; x < a.width; ++x)
            count += !near(a.pixel(x, y), b.pixel(x, y));
    return count;
}

TEST(HudRenderTest, TheHudShowsOverTheYardAndLeavesNothingOnceHidden)
{
    GameHarness game;
    ASSERT_NO_FATAL_FAILURE(LocationPlay::enterNewGame(game));
    FsmStates::Hud* hud = active<FsmStates::Hud>(game);
    ASSERT_NE(hud, nullptr);
    Gui::Widget* strip = hud->getGui().getRootWidget().findWidget(CrcString("hud_frame"), false);
    Gui::Widget* panel = hud->getGui().getRootWidget().findWidget(CrcString("puzzle_panel"), false);
    ASSERT_NE(strip, nullptr);
    ASSERT_NE(panel, nullptr);
    // The yard has no puzzle: the location hides the panel, which fades.
    ASSERT_TRUE(LocationPlay::stepUntil(game, [&] { return !panel->isVisible(); }));

    const GameHarness::Frame shown = game.captureFrame(frame);
    ASSERT_EQ(shown.width, 1024u);
    EXPECT_TRUE(near(shown.pixel(PauseMarkX, PauseMarkY), PauseMark))
        << std::hex << shown.pixel(PauseMarkX, PauseMarkY);

    game.root().getFsm().processEvent(HudEvents::Hide(false));
    ASSERT_TRUE(LocationPlay::stepUntil(game, [&] { return strip->getY() >= 768; }))
        << "the strip slides off the screen";
    const GameHarness::Frame hidden = game.captureFrame(frame);

    ASSERT_NE(game.root().getFsm().transit(*hud, &NoHud::getStateDescriptor()), nullptr);
    const GameHarness::Frame without = game.captureFrame(frame);

    EXPECT_GT(differingPixels(shown, without), 1024 * 40) << "the strip covers the bottom rows";
    EXPECT_EQ(differingPixels(hidden, without), 0) << "a hidden HUD leaves the view as if it were not there";
    EXPECT_EQ(Harness::errors(game), "");
}
}
