// The active menu over the two games beneath it: input the screen leaves
// passes to the main-menu game and stays from a game in progress; the HUD
// hides under the menu unless a cutscene hid it, and the pause holds while
// the menu shows; the back scene dims only a game in progress.
#include "game/src/fsm/game_base.h"
#include "game/src/spec/game.h"
#include "game/src/spec/hud/hud.h"
#include "game/src/spec/location/location.h"
#include "game/src/spec/menu/menu_active.h"
#include "game/src/spec/menu/menu_closed.h"
#include "game/src/spec/menu/menu_main.h"
#include "game/src/spec/menu/menu_options.h"
#include "game/src/spec/menu/tests/menu_test_support.h"
#include "game/testing/colour_near.h"
#include "game/testing/harness_steps.h"

#include "game/src/fsm/cutscene/cutscene_events.h"
#include "game/src/fsm/cutscene/cutscene_opened.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace
{
using namespace FsmStates::MenuStates;
using namespace FsmStates::MenuStates::ActiveStates;
using FsmStates::Location;
using Harness::active;
using Harness::frame;
using Harness::gameState;
using Harness::post;
using Harness::stepUntil;

class MenuActiveTest : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        home_ = std::make_unique<TemporaryFolder>();
        MenuTesting::writeProfiles(home_->path(), {{"Ada"}});
        game_ = std::make_unique<GameHarness>(MenuTesting::on(*home_));
        ASSERT_TRUE(MenuTesting::reachShownMainMenu(*game_));
    }
    static void TearDownTestSuite()
    {
        game_.reset();
        home_.reset();
    }

    GameHarness& game() { return *game_; }

    // A new game, the menu closed; with cutscene, still in its opening cutscene.
    void play(bool cutscene = false)
    {
        if (active<Main>(game()) && gameState(game()).isMainMenuGameLoaded())
        {
            Harness::clickMenuButton(game(), "button_start_game");
            ASSERT_TRUE(stepUntil(
                game(), [&] { return active<Location>(game()) != nullptr; }, 400));
        }
        if (cutscene)
            ASSERT_TRUE(stepUntil(
                game(), [&] { return active<FsmStates::CutsceneOpened>(game()) != nullptr; }, 10));
        else
            ASSERT_TRUE(Harness::leaveOpeningCutscene(game()));
        ASSERT_NE(active<Closed>(game()), nullptr);
    }

    const FsmStates::Hud& hud() { return *active<FsmStates::Hud>(game()); }

    Fini::Result offer(const Fini::Event& event) { return active<Active>(game())->dispatch(event); }

private:
    static inline std::unique_ptr<TemporaryFolder> home_;
    static inline std::unique_ptr<GameHarness> game_;
};

std::string kindOf(const Fini::Result& result)
{
    return result.kind == Fini::Result::Kind::Handled ? "handled" : "not handled";
}

// Runs first: the main-menu game is what the suite starts over.
TEST_F(MenuActiveTest, OverTheMainMenuGameInputTheScreenLeavesPassesOnAndNoHudShows)
{
    ASSERT_NE(active<Main>(game()), nullptr);
    ASSERT_TRUE(gameState(game()).isMainMenuGameLoaded());
    ASSERT_NE(active<FsmStates::Hud>(game()), nullptr);
    EXPECT_FALSE(hud().isShown()) << "the loading screen's end showed it; the menu hides it again";
    EXPECT_TRUE(gameState(game()).isPauseMenuActive());

    std::optional<CrcString> cursor;
    std::optional<CrcString> tooltip;
    std::string text;
    const struct
    {
        const char* name;
        std::function<Fini::Result()> offer;
    } cases[] = {
        {"mouse away from the buttons",
         [&] { return offer(FsmEvents::MouseEvent(FsmEvents::MouseEvent::Move, 5, 5)); }},
        {"a key", [&] { return offer(FsmEvents::KeyboardEvent(FsmEvents::KeyboardEvent::KeyDown, 65)); }},
        {"cursor", [&] { return offer(FsmEvents::UpdateCursor(5, 5, &cursor)); }},
        {"tooltip", [&] { return offer(FsmEvents::UpdateCursorTooltip(5, 5, &tooltip, &text)); }},
    };
    for (const auto& c : cases)
        EXPECT_EQ(kindOf(c.offer()), "not handled") << c.name;
    EXPECT_EQ(cursor, CrcString("idle")) << "the main menu asks for the plain cursor";

    // Opened again over the same game, the menu still keeps the HUD away.
    post(game(), Events::Close(true));
    game().step(frame, 2);
    post(game(), Events::OpenMain(false));
    game().step(frame, 2);
    EXPECT_FALSE(hud().isShown());
}

// The main menu shows over the house of the main-menu game, undimmed and
// running: the menu's pause does not hold that game, so its view fades in.
TEST_F(MenuActiveTest, TheMainMenuShowsOverTheHouse)
{
    ASSERT_NE(active<Main>(game()), nullptr);
    ASSERT_TRUE(gameState(game()).isMainMenuGameLoaded());
    game().step(frame, 10);
    const GameHarness::Frame shown = game().captureFrame(0.0f);
    EXPECT_TRUE(Harness::colourNear(shown.pixel(100, 700), 0x324a2a)) << "the grass below the house";
}

TEST_F(MenuActiveTest, OverAGameInProgressTheMenuKeepsEveryInputAndDimsTheGame)
{
    play();
    ASSERT_FALSE(testing::Test::HasFatalFailure());
    EXPECT_TRUE(hud().isShown());
    const GameHarness::Frame before = game().captureFrame(0.0f);

    post(game(), Events::OpenOptions());
    game().step(frame, 2);
    ASSERT_NE(active<Options>(game()), nullptr);
    EXPECT_FALSE(hud().isShown());
    EXPECT_TRUE(gameState(game()).isPauseMenuActive());

    std::optional<CrcString> cursor;
    std::optional<CrcString> tooltip;
    std::string text;
    const struct
    {
        const char* name;
        std::function<Fini::Result()> offer;
    } cases[] = {
        {"mouse", [&] { return offer(FsmEvents::MouseEvent(FsmEvents::MouseEvent::LeftPress, 512, 384)); }},
        {"a key", [&] { return offer(FsmEvents::KeyboardEvent(FsmEvents::KeyboardEvent::KeyDown, 65)); }},
        {"cursor", [&] { return offer(FsmEvents::UpdateCursor(512, 384, &cursor)); }},
        {"tooltip", [&] { return offer(FsmEvents::UpdateCursorTooltip(512, 384, &tooltip, &text)); }},
    };
    for (const auto& c : cases)
        EXPECT_EQ(kindOf(c.offer()), "handled") << c.name;

    // The screen draws nothing of its own yet: what shows is the game dimmed.
    const GameHarness::Frame dimmed = game().captureFrame(0.0f);
    const uint32_t x = 200, y = 500;
    for (int shift : {0, 8, 16})
    {
        const int plain = int((before.pixel(x, y) >> shift) & 0xFF);
        const int under = int((dimmed.pixel(x, y) >> shift) & 0xFF);
        EXPECT_GT(plain, 20) << "a lit pixel to compare";
        EXPECT_LT(under, plain * 0.8) << "channel at bit " << shift;
        EXPECT_GT(under, plain * 0.2) << "dimmed, not covered; channel at bit " << shift;
    }

    post(game(), Events::Close(false));
    game().step(frame, 2);
    EXPECT_NE(active<Closed>(game()), nullptr);
    EXPECT_TRUE(hud().isShown());
    EXPECT_FALSE(gameState(game()).isPauseMenuActive());
}

// A menu opened over a cutscene leaves the HUD to it; when the cutscene ends
// under the menu, the HUD comes back as the menu closes.
TEST_F(MenuActiveTest, TheHudComesBackAfterACutsceneThatEndedUnderTheMenu)
{
    play();
    ASSERT_FALSE(testing::Test::HasFatalFailure());
    // A new game: its opening cutscene hides the HUD.
    Harness::post(game(), Events::OpenMain(false));
    ASSERT_TRUE(stepUntil(
        game(), [&] { return active<Main>(game()) != nullptr; }, 5));
    game().step(frame, 2);
    post(game(), Main::EventStartNewGame());
    ASSERT_TRUE(stepUntil(
        game(), [&] { return gameState(game()).isLoading(); }, 10));
    ASSERT_TRUE(stepUntil(
        game(), [&] { return active<Location>(game()) && !gameState(game()).isLoading(); }, 400));
    ASSERT_TRUE(stepUntil(
        game(), [&] { return active<FsmStates::CutsceneOpened>(game()) != nullptr; }, 20));
    ASSERT_TRUE(gameState(game()).isCutsceneActive());
    EXPECT_FALSE(hud().isShown());

    post(game(), Events::OpenOptions());
    game().step(frame, 2);
    ASSERT_NE(active<Options>(game()), nullptr);
    post(game(), CutsceneEvents::FinishCutscene(false));
    game().step(frame, 2);
    ASSERT_FALSE(gameState(game()).isCutsceneActive());
    EXPECT_FALSE(hud().isShown()) << "not over the menu";

    post(game(), Events::Close(false));
    game().step(frame, 2);
    EXPECT_TRUE(hud().isShown());
}
}
