/*
 * Drives a running game to the point a test needs by pushing input events or machine events and
 * then stepping frames until the state machine shows the result. Waiting goes through stepUntil(),
 * which skipSplashes(), leaveOpeningCutscene(), reachMainMenu() and clickMenuButton() give their
 * own conditions. Pushed input is only read when a frame runs, so the helpers that click step the
 * game themselves before they return.
 */
#include "game/testing/harness_steps.h"

#include "game/testing/background_loading.h"
#include "game/testing/menu_screens.h"

#include "game/src/fsm/cutscene/cutscene_events.h"
#include "game/src/fsm/cutscene/cutscene_opened.h"
#include "game/src/fsm/splash.h"
#include "game/src/fsm/system_dialog_open.h"
#include "game/src/spec/menu/menu_main.h"

#include "engine/internals/engine/gui/gui_manager.h"
#include "engine/internals/engine/gui/widget.h"

#include <gtest/gtest.h>

namespace Harness
{
using FsmStates::MenuStates::ActiveStates::Main;

FsmStates::Game& gameState(const GameHarness& game)
{
    // The Game state has to be active already, since the pointer found is dereferenced without a
    // null check.
    return *active<FsmStates::Game>(game);
}

bool stepUntil(GameHarness& game, const std::function<bool()>& condition, int maxFrames)
{
    // The result of game.step() is dropped, so a game that asked to quit does not end the wait by
    // itself.
    const auto step = [&] {
        game.step(frame);
        return true;
    };
    // A condition that already holds costs no frame.
    return condition() || stepCountingIdleFrames(game.root(), step, condition, maxFrames);
}

bool skipSplashes(GameHarness& game, int maxFrames)
{
    const auto noSplash = [&] {
        if (!active<FsmStates::Splash>(game))
            return true;
        // The condition has a side effect: each time it finds a splash it queues a press and
        // release for the next frame, so several splashes in a row get a key each.
        game.pushKey(true, SDL_SCANCODE_SPACE);
        game.pushKey(false, SDL_SCANCODE_SPACE);
        return false;
    };
    return stepUntil(game, noSplash, maxFrames);
}

bool leaveOpeningCutscene(GameHarness& game, int maxFrames)
{
    const auto open = [&] { return active<FsmStates::CutsceneOpened>(game) != nullptr; };
    if (!stepUntil(game, open, maxFrames))
        return true;
    // Posted straight to the machine instead of pressed as a key; the wait below then gives the
    // state time to close.
    post(game, CutsceneEvents::FinishCutscene(false));
    if (!stepUntil(
            game, [&] { return !open(); }, maxFrames))
        return false;
    // The HUD takes its return in on its next frame.
    game.step(frame);
    return true;
}

bool reachMainMenu(GameHarness& game)
{
    // A message over the main menu holds its fade until it is answered.
    return skipSplashes(game) && stepUntil(game, [&] {
               return isMainMenuAtRest(game.root()) ||
                      (active<Main>(game) && active<FsmStates::SystemDialogOpen>(game));
           });
}

const Gui::Widget* menuButton(const GameHarness& game, const char* id)
{
    const Main* menu = active<Main>(game);
    return menu ? menu->getGuiManager().getRootWidget().findWidget(CrcString(id), false) : nullptr;
}

Gui::Widget* menuWidget(const GameHarness& game, const char* id)
{
    return Harness::menuWidget(game.root(), id);
}

void click(GameHarness& game, const Gui::Widget& widget)
{
    const auto [x, y] = middleOf(widget);
    game.pushMouseMove(x, y);
    // The move gets a frame of its own so the widget is under the pointer before the press
    // arrives.
    game.step(frame);
    game.pushButton(true, SDL_BUTTON_LEFT, x, y);
    game.pushButton(false, SDL_BUTTON_LEFT, x, y);
    game.step(frame);
}

void clickAt(GameHarness& game, int x, int y, int restFrames)
{
    game.pushMouseMove(x, y);
    game.step(frame, restFrames);
    game.pushButton(true, SDL_BUTTON_LEFT, x, y);
    game.step(frame);
    game.pushButton(false, SDL_BUTTON_LEFT, x, y);
    game.step(frame);
}

void clickMenuButton(GameHarness& game, const char* id)
{
    // A failed ASSERT returns from this function only; the calling test runs on with the failure
    // recorded.
    ASSERT_TRUE(stepUntil(game, [&] { return isMainMenuAtRest(game.root()); })) << "the main menu did not show";
    clickMenuWidget(game, id);
}

void clickMenuWidget(GameHarness& game, const char* id)
{
    const Gui::Widget* widget = menuWidget(game, id);
    ASSERT_NE(widget, nullptr) << id;
    ASSERT_TRUE(isShown(*widget)) << id << " is hidden";
    click(game, *widget);
}

std::string errors(GameHarness& game, std::string_view besides)
{
    std::string text;
    // Lines come grouped by level, 0 to 3, and not in the order they were logged across levels.
    for (int level = 0; level <= 3; ++level)
        for (const std::string& line : game.log().messagesAtLevel(level))
            if (besides.empty() || line.find(besides) == std::string::npos)
                text += line + "\n";
    return text;
}
}
