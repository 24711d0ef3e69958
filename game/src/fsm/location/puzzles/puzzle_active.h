#pragma once

#include "game/src/fsm/game_events.h"

#include "fini/event.h"
#include "fini/ex/abstract_state.h"
#include "fini/result.h"

namespace Fini
{
class StateDesc;
}

namespace FsmStates::LocationStates::Puzzles
{
// The play of a mini-game: a skip ends what is in progress, solves the model
// and starts again from the first state, which goes on to the pause after
// solving; a game that finds its model solved posts EventGoToSolvedIdleState.
class PuzzleActive : public Fini::Ex::AbstractState<PuzzleActive>
{
public:
    struct EventGoToSolvedIdleState : Fini::EventTyped<EventGoToSolvedIdleState>
    {
    };

    static void declare(Fini::StateDesc& desc);

    Fini::Result react(const GameEvents::SkipMinigame& event);
    Fini::Result react(const EventGoToSolvedIdleState& event);

protected:
    PuzzleActive(const Fini::StateDesc& init, const Fini::StateDesc& solvedIdle);

    // Ends a drag, a flight or an animation under way before the model is solved.
    virtual void endPlayForSkip() {}
    // What follows the skipped model: the first state again, which goes on
    // to the pause. A game may first show the skipped model in its scene or
    // queue the first state's parameters, or post an event of its own instead.
    virtual Fini::Result afterSkip();

private:
    const Fini::StateDesc& init_;
    const Fini::StateDesc& solvedIdle_;
};
}
