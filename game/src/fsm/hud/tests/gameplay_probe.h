#pragma once

#include "fsm/game_events.h"
#include "fsm/gameplay.h"
#include "fsm/gameplay_events.h"

#include "fini/state_impl.h"
#include "testing/game_harness.h"

#include <string>
#include <vector>

namespace HudTest
{
// The errors and failed checks logged so far, but the yard's idle script's:
// after 20 s without input it calls a game function that the script layer
// registers, which this build does not have yet.
std::string errorsBesideYardIdle(GameHarness& game);

// Beside the location in the gameplay state, after the other probes' regions:
// notes the requests the HUD's sections send, and refuses the questions the
// test tells it to before the gameplay state answers them.
class GameplayProbe
    : public Fini::DefaultState<FsmStates::Gameplay, GameplayProbe, FsmStates::Gameplay::regionCount + 2>
{
public:
    static std::vector<std::string>& seen();
    static bool& refuseExit();
    static bool& refuseSkipOrHint();

    static void declare(Fini::StateDesc& desc);

    Fini::Result react(const GameplayEvents::QueryExitCurrentSection&);
    Fini::Result react(const GameplayEvents::QueryPuzzleSkipOrHint&);
    Fini::Result react(const GameEvents::ShowIngameDialog&) { return note("ShowIngameDialog"); }
    Fini::Result react(const GameEvents::HelpMinigame&) { return note("HelpMinigame"); }
    Fini::Result react(const GameplayEvents::OpenJournal&) { return note("OpenJournal"); }
    Fini::Result react(const GameplayEvents::CloseJournal&) { return note("CloseJournal"); }

private:
    static Fini::Result note(const char* name);
};
}
