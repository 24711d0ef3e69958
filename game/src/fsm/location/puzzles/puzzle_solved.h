#pragma once

#include "game/src/fsm/location/location_events.h"

#include "fini/ex/abstract_state.h"
#include "fini/result.h"

namespace FsmStates::LocationStates::Puzzles
{
// What the solved states leave to the mini-game's base below them, which
// turns mouse events into clicks on the scene's objects and asks the game's
// states for the cursor over them.
enum class SolvedInput
{
    // The idle cursor; mouse events stop here.
    Held,
    // The idle cursor; mouse events go on.
    MousePassedOn,
    // Both go on: the game's own reactions to its objects answer.
    PassedOn,
};

// The resting state of a finished mini-game: nothing is played any more.
class PuzzleSolved : public Fini::Ex::AbstractState<PuzzleSolved>
{
public:
    static void declare(Fini::StateDesc& desc);

    Fini::Result react(const LocationEvents::UpdateCursor& event);
    Fini::Result react(const LocationEvents::MouseEvent& event);

protected:
    explicit PuzzleSolved(SolvedInput input = SolvedInput::Held) : input_(input) {}

private:
    const SolvedInput input_;
};

// The answers of both solved states to the cursor and the mouse.
Fini::Result answerSolvedCursor(SolvedInput input, const LocationEvents::UpdateCursor& event);
Fini::Result answerSolvedMouse(SolvedInput input);
}
