// The credits screen in the running game: opened over the main menu and left
// by its button or by running out, rolled at the end of a completed game and
// followed by the post-credits scene, and deaf to input while its text is
// not on screen.
#include "game/src/fsm/credits_core.h"
#include "game/src/fsm/game_events.h"
#include "game/src/spec/location/location.h"
#include "game/src/spec/menu/menu_credits.h"
#include "game/src/spec/menu/menu_main.h"
#include "game/src/spec/menu/menu_post_credits.h"
#include "game/testing/layout_point.h"
#include "game/testing/background_loading.h"
#include "game/testing/harness_steps.h"

#include "engine/internals/engine/gui/gui_manager.h"
#include "engine/internals/engine/gui/widget.h"
#include "fini/fsm.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{
using FsmStates::CreditsCore;
using FsmStates::MenuStates::ActiveStates::Credits;
using FsmStates::MenuStates::ActiveStates::Main;
using FsmStates::MenuStates::ActiveStates::PostCredits;
using Harness::active;
using Harness::frame;
using Harness::stepUntil;

const Gui::Widget& backButton(const Credits& credits)
{
    const Gui::Widget* button =
        credits.getGuiManager().getRootWidget().findWidget(CrcString(Credits::backButton), false);
    if (!button)
        throw std::runtime_error("no back button");
    return *button;
}

// From the main menu, as its credits button leads there.
const Credits* openFromMainMenu(GameHarness& game)
{
    if (!Harness::reachMainMenu(game))
        return nullptr;
    game.root().getFsm().transit(*active<Main>(game), &Credits::getStateDescriptor());
    return active<Credits>(game);
}

// The sample game started and ended at once.
const Credits* openAtTheEndOfTheGame(GameHarness& game)
{
    if (!Harness::reachMainMenu(game))
        return nullptr;
    Harness::clickMenuButton(game, "button_start_game");
    if (!stepUntil(
            game, [&] { return active<FsmStates::Location>(game) != nullptr; }, 300))
        return nullptr;
    Harness::post(game, GameEvents::EndGame());
    game.step(frame);
    return active<Credits>(game);
}

// What the fader did from the start of the exit fade until the screen was
// left, stepped a frame at a time.
struct ExitRun
{
    bool left = false;
    bool exiting = false;
    bool covered = false;
    bool textHiddenOnceCovered = false;
    bool uncoveredAgain = false;
    // The back button's middle in the last frame of the fade, partly covered.
    std::optional<std::uint32_t> buttonHalfCovered;
};

// The back button's three pictures.
bool isButtonColour(std::uint32_t argb)
{
    for (std::uint32_t colour : {0xFF3060C0u, 0xFF40C040u, 0xFFC04040u})
        if (argb == colour)
            return true;
    return false;
}

ExitRun runUntilLeft(GameHarness& game, int maxFrames)
{
    ExitRun run;
    float opacity = 0.0f;
    for (int frames = 0; frames < maxFrames; ++frames)
    {
        const Credits* credits = active<Credits>(game);
        if (!credits)
        {
            run.left = true;
            break;
        }
        run.exiting = credits->isExiting();
        if (!run.exiting)
        {
            game.step(frame);
            continue;
        }
        // Each frame of the exit fade is drawn. The fader's picture may
        // still be loading in the fade's first frames.
        const bool idle = !Harness::loadingInBackground(game.root());
        const GameHarness::Frame drawn = game.captureFrame(frame);
        credits = active<Credits>(game);
        if (!credits)
            continue;
        const CreditsCore& core = credits->getCore();
        const float fader = core.getFaderOpacity();
        if (idle && !run.covered && fader > 0.1f && fader < 0.9f && core.isTextShown())
        {
            const auto [x, y] = Harness::middleOf(backButton(*credits));
            run.buttonHalfCovered =
                drawn.pixel(std::uint32_t(x) * drawn.width / 1024u, std::uint32_t(y) * drawn.height / 768u);
        }
        run.uncoveredAgain = run.uncoveredAgain || (run.covered && core.getFaderOpacity() < opacity);
        if (core.getFaderOpacity() == 1.0f && !run.covered)
        {
            run.covered = true;
            run.textHiddenOnceCovered = !core.isTextShown();
        }
        opacity = core.getFaderOpacity();
    }
    return run;
}

TEST(CreditsScreen, FromTheMainMenuTheButtonOrTheEndOfTheRollLeadsBackToIt)
{
    struct Case
    {
        const char* name;
        bool clickBack;
    };
    for (const Case& c : {Case{"by the button", true}, Case{"by running out", false}})
    {
        SCOPED_TRACE(c.name);
        GameHarness game;
        const Credits* credits = openFromMainMenu(game);
        ASSERT_NE(credits, nullptr);
        EXPECT_EQ(credits->getCore().getFaderOpacity(), 0.0f) << "over the main menu it starts uncovered";
        // The text shows and the opening fade is over.
        ASSERT_TRUE(stepUntil(
            game, [&] { return credits->getCore().isTextShown() && credits->getCore().getFaderOpacity() == 0.0f; },
            50));
        if (c.clickBack)
        {
            Harness::click(game, backButton(*credits));
            ASSERT_TRUE(credits->isExiting()) << "the click starts the exit fade";
            EXPECT_FALSE(credits->getCore().areAllLinesFinished());
        }
        const ExitRun run = runUntilLeft(game, 400);
        ASSERT_TRUE(run.left);
        EXPECT_TRUE(run.exiting) << "left through the exit fade";
        EXPECT_TRUE(run.covered && run.textHiddenOnceCovered);
        // The fader is drawn after the last line too: the layout darkens
        // under it whichever way the screen was left.
        ASSERT_TRUE(run.buttonHalfCovered) << "no frame half covered";
        EXPECT_FALSE(isButtonColour(*run.buttonHalfCovered)) << std::hex << *run.buttonHalfCovered;
        EXPECT_TRUE(run.uncoveredAgain) << "the fader uncovers again before the main menu";
        ASSERT_NE(active<Main>(game), nullptr);
        EXPECT_TRUE(Harness::gameState(game).isMainMenuGameLoaded());
        EXPECT_EQ(Harness::errors(game), "");
    }
}

TEST(CreditsScreen, AfterACompletedGameTheyStartCoveredInWhiteAndLeadToThePostCredits)
{
    struct Case
    {
        const char* name;
        bool clickBack;
    };
    for (const Case& c : {Case{"by the button", true}, Case{"by running out", false}})
    {
        SCOPED_TRACE(c.name);
        GameHarness game;
        const Credits* credits = openAtTheEndOfTheGame(game);
        ASSERT_NE(credits, nullptr) << "the end of the game opens the credits";
        EXPECT_EQ(credits->getCore().getFaderOpacity(), 1.0f);
        const GameHarness::Frame covered = game.captureFrame(frame);
        EXPECT_EQ(covered.pixel(covered.width / 2, covered.height / 2), 0xFFFFFFFFu) << "covered in white";

        ASSERT_TRUE(stepUntil(
            game, [&] { return credits->getCore().isTextShown(); }, 50));
        if (c.clickBack)
            Harness::click(game, backButton(*credits));
        const ExitRun run = runUntilLeft(game, 400);
        ASSERT_TRUE(run.left);
        EXPECT_TRUE(run.exiting) << "left through the exit fade";
        EXPECT_FALSE(run.uncoveredAgain) << "the fader stays over the screen";
        EXPECT_NE(active<PostCredits>(game), nullptr);
        EXPECT_EQ(Harness::errors(game), "");
    }
}

// The pointer moved onto the back button hovers it only while the text is
// on screen and the exit fade has not started; the screen takes the input
// either way, so nothing reaches the main-menu game beneath.
TEST(CreditsScreen, InputIsSwallowedBeforeTheTextShowsAndOnceTheExitFadeStarts)
{
    GameHarness game;
    game.pushMouseMove(5, 5);
    const Credits* credits = openFromMainMenu(game);
    ASSERT_NE(credits, nullptr);
    const Gui::Widget& button = backButton(*credits);
    const auto [x, y] = Harness::middleOf(button);
    const auto hovered = [&] { return credits->getGuiManager().getHoverWidget() == &button; };
    const auto moveAway = [&] {
        game.pushMouseMove(5, 5);
        game.step(frame);
    };

    ASSERT_FALSE(credits->getCore().isTextShown());
    game.pushMouseMove(x, y);
    game.pushButton(true, SDL_BUTTON_LEFT, x, y);
    game.pushButton(false, SDL_BUTTON_LEFT, x, y);
    game.step(frame);
    EXPECT_FALSE(hovered()) << "before the text shows";
    EXPECT_FALSE(credits->isExiting()) << "a click before the text shows does nothing";

    moveAway();
    ASSERT_TRUE(stepUntil(
        game, [&] { return credits->getCore().isTextShown(); }, 50));
    game.pushMouseMove(x, y);
    game.step(frame);
    EXPECT_TRUE(hovered()) << "while the text shows";

    Harness::click(game, button);
    ASSERT_TRUE(credits->isExiting());
    moveAway();
    EXPECT_TRUE(hovered()) << "once the exit fade started the pointer's move away goes unseen";
    EXPECT_EQ(Harness::errors(game), "");
}
}
