#pragma once

#include "game/src/fsm/fsm_events.h"
#include "game/src/fsm/game_events.h"
#include "game/src/fsm/gameplay.h"
#include "game/src/fsm/gameplay_events.h"
#include "game/src/fsm/hud/hud_events.h"
#include "game/testing/game_harness.h"

#include "fini/state_impl.h"

#include <initializer_list>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace GameplayTest
{
inline constexpr const char* regionNames[FsmStates::Gameplay::regionCount] = {"0", "1", "2", "3", "4",
                                                                              "5", "6", "7", "8"};

// The region that answers handled to the machine-wide events; none leaves
// them all unhandled.
std::optional<unsigned>& handlingRegion();

// Stands in for the state of region R of the gameplay state once a test
// swaps it in: notes the machine-wide events reaching it as "R <event>".
template <unsigned R>
class RegionProbe : public Harness::ProbeState<FsmStates::Gameplay, RegionProbe<R>, R, false>
{
public:
    static constexpr const char* name = regionNames[R];
};

// Replaces the state of every region of the running gameplay state by its
// probe, the location included.
void swapInRegionProbes(GameHarness& game);

// In a region after the gameplay's own: notes what the gameplay state, its
// fade and the HUD send, and refuses the queries it is told to refuse
// ("exit", "inventory", "skip progress", "skip or hint").
class Recorder : public Fini::DefaultState<FsmStates::Gameplay, Recorder, FsmStates::Gameplay::regionCount + 1>
{
public:
    static std::vector<std::string>& seen();
    static std::set<std::string>& refusedQueries();
    // The lines seen that are one of these, in order.
    static std::vector<std::string> seenAmong(std::initializer_list<const char*> lines);

    static void declare(Fini::StateDesc& desc);

    Fini::Result react(const FsmEvents::Callbacks::InventoryItemAdded& event);
    Fini::Result react(const FsmEvents::Callbacks::InventoryItemPick& event);
    Fini::Result react(const HudEvents::RefreshInventory& event);
    Fini::Result react(const HudEvents::IncrementHintProgress& event);
    Fini::Result react(const GameplayEvents::QueryExitCurrentSection& event);
    Fini::Result react(const GameplayEvents::QueryOpenInventory& event);
    Fini::Result react(const GameplayEvents::QueryIncrementSkipPuzzleProgress& event);
    Fini::Result react(const GameplayEvents::QueryPuzzleSkipOrHint& event);
    Fini::Result react(const GameplayEvents::FadeInFinished&) { return note("FadeInFinished"); }
    Fini::Result react(const GameplayEvents::FadeOutFinished&) { return note("FadeOutFinished"); }
    Fini::Result react(const GameplayEvents::ForceRemoveFade&) { return note("ForceRemoveFade"); }
    Fini::Result react(const GameplayEvents::OpenJournal&) { return note("OpenJournal"); }
    Fini::Result react(const GameplayEvents::CloseJournal&) { return note("CloseJournal"); }
    Fini::Result react(const GameEvents::ShowIngameDialog&) { return note("ShowIngameDialog"); }
    Fini::Result react(const GameEvents::HelpMinigame&) { return note("HelpMinigame"); }

private:
    static Fini::Result note(std::string line);
    static Fini::Result query(const char* name);
};
}
