#pragma once

#include "game/src/fsm/hud/hud_events.h"
#include "game/src/fsm/location/location_events.h"
#include "game/src/spec/game.h"
#include "game/src/spec/location/location.h"
#include "game/testing/harness_steps.h"

#include "fini/state_impl.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace LocationPlay
{
using Harness::active;
using Harness::errors;
using Harness::frame;
using Harness::gameState;

FsmStates::Location& location(const GameHarness& game);

// As Harness::stepUntil, with the longer wait the locations' background loading needs.
inline bool stepUntil(GameHarness& game, const std::function<bool()>& condition, int maxFrames = 300)
{
    return Harness::stepUntil(game, condition, maxFrames);
}

// No fade over the location and no transit under way.
bool settled(const GameHarness& game);
// Empty when a press of Escape during play would reach the HUD's pause
// button: nothing open over the game that takes keys first, the location at
// rest in its main view with no lock on input, the window's input on, the HUD
// shown and its pause button shown and enabled; else what stands in the way.
std::string escapeBlockedBy(const GameHarness& game);
// Steps until a press of Escape would reach the HUD; fails with what stood in
// the way when it never does.
::testing::AssertionResult stepUntilEscapeReachesHud(GameHarness& game);

// Skips the splashes, starts a new game from the main menu and waits through
// the loading screen until the start location shows its main section with no
// fade over it.
void enterNewGame(GameHarness& game);

// Quits the program as the window's close does, which saves the game; fails
// when it does not quit or logged an error.
void quit(GameHarness& game);
// Continues the saved game from the main menu and waits until its location
// shows its main view with no fade over it.
void continueGame(GameHarness& game);

// Posts the way to the named location, entered by a cross-fade (anew when it
// is the one shown), and waits until its main view takes input.
void goToLocation(GameHarness& game, const std::string& name);

// One game in the start location for a whole suite, since entering it is
// slow; each test leaves it as it found it. A suite that needs other start
// options calls startGame from its own SetUpTestSuite.
class GameSuite : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { startGame({}); }
    static void TearDownTestSuite() { game_.reset(); }
    static void startGame(GameHarness::Options options);
    static GameHarness& game() { return *game_; }

private:
    static inline std::unique_ptr<GameHarness> game_;
};

// Beside the location in the gameplay state, in a region after its own:
// notes the location events that reach it, in order, by name.
class EventProbe : public Fini::DefaultState<FsmStates::Gameplay, EventProbe, FsmStates::Gameplay::regionCount>
{
public:
    static std::vector<std::string>& seen();

    static void declare(Fini::StateDesc& desc);

    Fini::Result react(const LocationEvents::FadeInFinished&) { return note("FadeInFinished"); }
    Fini::Result react(const LocationEvents::FadeOutFinished&) { return note("FadeOutFinished"); }
    Fini::Result react(const LocationEvents::ActivateSection&) { return note("ActivateSection"); }
    Fini::Result react(const LocationEvents::Transit&) { return note("Transit"); }
    Fini::Result react(const LocationEvents::ExitCurrentSection&) { return note("ExitCurrentSection"); }
    Fini::Result react(const LocationEvents::RenderToTexture&) { return note("RenderToTexture"); }
    Fini::Result react(const LocationEvents::RestartCrossfade&) { return note("RestartCrossfade"); }
    Fini::Result react(const HudEvents::NotifyHintUnavailable&) { return note("NotifyHintUnavailable"); }

private:
    static Fini::Result note(const char* name);
};
}
