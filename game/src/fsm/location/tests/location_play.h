#pragma once

#include "fsm/hud/hud_events.h"
#include "fsm/location/location_events.h"
#include "spec/game.h"
#include "spec/location/location.h"
#include "testing/harness_steps.h"

#include "fini/state_impl.h"

#include <functional>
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

// Skips the splashes, starts a new game from the main menu and waits through
// the loading screen until the start location shows its main section with no
// fade over it.
void enterNewGame(GameHarness& game);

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
