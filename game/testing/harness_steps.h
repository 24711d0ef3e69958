#pragma once

#include "game/src/spec/game.h"
#include "game/testing/game_harness.h"
#include "game/testing/layout_point.h"

#include <functional>
#include <string>
#include <string_view>

namespace Gui
{
class Widget;
}

// Brings the running game to where a test needs it, the way the player would.
namespace Harness
{
// The time step the tests run their frames with.
constexpr float frame = 0.1f;

template <class S>
S* active(const GameHarness& game)
{
    return dynamic_cast<S*>(game.root().getFsm().findActiveState(&S::getStateDescriptor()));
}

template <class E>
void post(GameHarness& game, const E& event)
{
    game.root().getFsm().postEvent(event);
}

FsmStates::Game& gameState(const GameHarness& game);

// Steps until the condition holds; false when it did not within the frames,
// which leave out those while the loader threads work.
bool stepUntil(GameHarness& game, const std::function<bool()>& condition, int maxFrames = 200);

// Skips the splashes with a key each; false when one still shows.
bool skipSplashes(GameHarness& game, int maxFrames = 200);
// Skips the splashes and waits for the main menu with its buttons faded in,
// or for a message shown over it, which holds the fade until it is answered.
bool reachMainMenu(GameHarness& game);

// Ends the cutscene a new game opens as its first location shows, without its
// ending script, so the test starts there as before the story began; true at
// once when none opens within the frames.
bool leaveOpeningCutscene(GameHarness& game, int maxFrames = 10);

// The main menu's widget of that id; null when there is none or no main menu shows.
const Gui::Widget* menuButton(const GameHarness& game, const char* id);
// The widget of that id in whichever menu screen shows; null when there is
// none or no screen with a layout shows.
Gui::Widget* menuWidget(const GameHarness& game, const char* id);
// Clicks the middle of the widget, which may lie in groups, as the player
// does: a frame to move and one to click.
void click(GameHarness& game, const Gui::Widget& widget);
// A left click at a point of the logical screen: the pointer moved there and
// resting the given frames (a carried item catches up), then a press and a
// release a frame apart.
void clickAt(GameHarness& game, int x, int y, int restFrames = 1);
// Clicks the main menu's button of that id once the menu shows with its
// buttons faded in; a failure when it does not or the button is missing or hidden.
void clickMenuButton(GameHarness& game, const char* id);
// Clicks the widget of that id in the menu screen that shows; a failure when
// it is missing or hidden.
void clickMenuWidget(GameHarness& game, const char* id);

// The errors and failed checks logged so far, a line each, but those that
// mention `besides` when it is given.
std::string errors(GameHarness& game, std::string_view besides = {});
}
