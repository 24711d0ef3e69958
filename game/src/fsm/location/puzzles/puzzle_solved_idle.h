#pragma once

#include "game/src/fsm/fsm_events.h"
#include "game/src/fsm/gameplay_events.h"
#include "game/src/fsm/location/location_events.h"
#include "game/src/fsm/location/puzzles/puzzle_solved.h"

#include "fini/event.h"
#include "fini/ex/abstract_state.h"
#include "fini/result.h"

#include <string>

namespace Fini
{
class StateDesc;
}

namespace FsmStates::LocationStates::Puzzles
{
class MinigameBase;

// The solved sound of a game that has none of its own.
inline constexpr const char* sharedSolvedSound = "/sound/sfx/ui/sfx_grats";

// The pause after a mini-game is solved: the reward sound, then the rest of
// the model's idle time; when it has run out the model finishes, the
// configuration's finish script runs and the game goes on to its solved
// state. The player can neither play nor leave meanwhile.
class PuzzleSolvedIdle : public Fini::Ex::AbstractState<PuzzleSolvedIdle>
{
public:
    struct EventFinish : Fini::EventTyped<EventFinish>
    {
    };

    static void declare(Fini::StateDesc& desc);

    Fini::Result react(const FsmEvents::Update& event);
    Fini::Result react(const EventFinish& event);
    Fini::Result react(const LocationEvents::UpdateCursor& event);
    Fini::Result react(const LocationEvents::MouseEvent& event);
    Fini::Result react(const GameplayEvents::QueryExitCurrentSection&) { return Fini::Result::handled(); }

protected:
    // The reward sound's path; empty: none.
    PuzzleSolvedIdle(const Fini::StateDesc& solved, const std::string& rewardSound,
                     SolvedInput input = SolvedInput::Held);

    // Runs once the model has finished and its finish script has run, before
    // the game goes on: a game whose scene shows the finished model refreshes it.
    virtual void afterFinish() {}

private:
    MinigameBase& puzzle_;
    const Fini::StateDesc& solved_;
    const SolvedInput input_;
    bool finishPosted_ = false;
};
}
