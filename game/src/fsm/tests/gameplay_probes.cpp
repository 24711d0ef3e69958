/*
 * Registers two kinds of test states for the gameplay state and holds what they share. Region
 * probes replace the default states once swapInRegionProbes() runs on a game whose regions still
 * hold those defaults. The recorder sits in an extra region, turns each event it reacts to into a
 * line of text and answers unhandled, except for queries a test has asked it to refuse. The lists,
 * the refusals and the handling region are function-local statics, so they persist from one game
 * to the next until a test clears them.
 */
#include "game/src/fsm/tests/gameplay_probes.h"

#include "game/src/fsm/cutscene/cutscene_closed.h"
#include "game/src/fsm/fsm_gameplay_fade_hidden.h"
#include "game/src/fsm/fsm_location_selector_closed.h"
#include "game/src/fsm/tutorial/tutorial_closed.h"
#include "game/src/fsm/tutorial/tutorial_closed_journal.h"
#include "game/src/spec/hud/hud.h"
#include "game/src/spec/journal/journal.h"
#include "game/src/spec/location/location.h"
#include "game/src/spec/topmost_bubbles/topmost_bubbles.h"
#include "game/testing/harness_steps.h"

#include "fini/state_registration.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <utility>

namespace GameplayTest
{
namespace
{
template <unsigned... R>
struct ProbeRegistrations
{
    std::tuple<Fini::StateRegistration<RegionProbe<R>>...> registrations;
};

// Needs no body: it is named only inside decltype, where its return type turns an index sequence
// into the pack of region numbers.
template <std::size_t... R>
ProbeRegistrations<R...> registerProbes(std::index_sequence<R...>);

const decltype(registerProbes(std::make_index_sequence<FsmStates::Gameplay::regionCount>())) probeRegistrations;
const Fini::StateRegistration<Recorder> recorderRegistration;

template <class Default, unsigned R>
void swapIn(GameHarness& game)
{
    // R must be the region Default lives in, as nothing here derives one from the other. A fatal
    // assertion leaves only this function, so swapInRegionProbes() goes on to the next region and
    // its caller has to check for failures.
    Default* state = Harness::active<Default>(game);
    ASSERT_NE(state, nullptr) << "region " << R << " holds its default state";
    ASSERT_NE(game.root().getFsm().transit(*state, &RegionProbe<R>::getStateDescriptor()), nullptr);
}
}

// An empty value equals no region number, so a reaction comparing its own region with it answers
// unhandled everywhere.
std::optional<unsigned>& handlingRegion()
{
    static std::optional<unsigned> region;
    return region;
}

void swapInRegionProbes(GameHarness& game)
{
    swapIn<FsmStates::Location, 0>(game);
    swapIn<FsmStates::Hud, 1>(game);
    swapIn<FsmStates::CutsceneClosed, 2>(game);
    swapIn<FsmStates::TutorialClosed, 3>(game);
    swapIn<FsmStates::Journal, 4>(game);
    swapIn<FsmStates::TopmostBubbles, 5>(game);
    swapIn<FsmStates::TutorialClosedJournal, 6>(game);
    swapIn<FsmStates::GameplayFadeHidden, 7>(game);
    swapIn<FsmStates::LocationSelectorClosed, 8>(game);
}

std::vector<std::string>& Recorder::seen()
{
    static std::vector<std::string> lines;
    return lines;
}

std::set<std::string>& Recorder::refusedQueries()
{
    static std::set<std::string> names;
    return names;
}

// Order and repeats come from the recording, not from the argument: asking for "b", "a" after "a",
// "c", "a" was seen gives "a", "a".
std::vector<std::string> Recorder::seenAmong(std::initializer_list<const char*> lines)
{
    std::vector<std::string> found;
    for (const std::string& line : seen())
        if (std::find(lines.begin(), lines.end(), line) != lines.end())
            found.push_back(line);
    return found;
}

void Recorder::declare(Fini::StateDesc& desc)
{
    // The list and the react overloads match one to one; recording another event means extending
    // both.
    Fini::addReactions<Recorder, FsmEvents::Callbacks::InventoryItemAdded, FsmEvents::Callbacks::InventoryItemPick,
                       HudEvents::RefreshInventory, HudEvents::IncrementHintProgress,
                       GameplayEvents::QueryExitCurrentSection, GameplayEvents::QueryOpenInventory,
                       GameplayEvents::QueryIncrementSkipPuzzleProgress, GameplayEvents::QueryPuzzleSkipOrHint,
                       GameplayEvents::FadeInFinished, GameplayEvents::FadeOutFinished, GameplayEvents::ForceRemoveFade,
                       GameplayEvents::OpenJournal, GameplayEvents::CloseJournal, GameEvents::ShowIngameDialog,
                       GameEvents::HelpMinigame>(desc);
}

Fini::Result Recorder::react(const FsmEvents::Callbacks::InventoryItemAdded& event)
{
    return note("added " + event.itemName + (event.combined ? " combined" : ""));
}

Fini::Result Recorder::react(const FsmEvents::Callbacks::InventoryItemPick&)
{
    return note("picked");
}

Fini::Result Recorder::react(const HudEvents::RefreshInventory&)
{
    return note("refresh");
}

Fini::Result Recorder::react(const HudEvents::IncrementHintProgress& event)
{
    // std::to_string writes six decimals, so an amount of 0.25 becomes "hint 0.250000"; tests must
    // format their expectation the same way.
    return note("hint " + std::to_string(event.amount));
}

Fini::Result Recorder::react(const GameplayEvents::QueryExitCurrentSection&)
{
    return query("exit");
}

Fini::Result Recorder::react(const GameplayEvents::QueryOpenInventory&)
{
    return query("inventory");
}

Fini::Result Recorder::react(const GameplayEvents::QueryIncrementSkipPuzzleProgress&)
{
    return query("skip progress");
}

Fini::Result Recorder::react(const GameplayEvents::QueryPuzzleSkipOrHint&)
{
    return query("skip or hint");
}

Fini::Result Recorder::note(std::string line)
{
    seen().push_back(std::move(line));
    return Fini::Result::unhandled();
}

Fini::Result Recorder::query(const char* name)
{
    // Noted before the answer is chosen, so a refused question leaves its line too.
    seen().push_back(std::string("asked ") + name);
    // Handling a question keeps it from the gameplay state, which takes that as a refusal.
    return refusedQueries().count(name) ? Fini::Result::handled() : Fini::Result::unhandled();
}
}
