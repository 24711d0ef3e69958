#include "game/src/fsm/location/puzzles/puzzle_solved.h"

#include "game/src/fsm/location/puzzles/minigame_base.h"

#include "fini/reaction.h"

namespace FsmStates::LocationStates::Puzzles
{
void PuzzleSolved::declare(Fini::StateDesc& desc)
{
    Fini::addReactions<PuzzleSolved, LocationEvents::UpdateCursor, LocationEvents::MouseEvent>(desc);
}

Fini::Result PuzzleSolved::react(const LocationEvents::UpdateCursor& event)
{
    return answerSolvedCursor(input_, event);
}

Fini::Result PuzzleSolved::react(const LocationEvents::MouseEvent&)
{
    return answerSolvedMouse(input_);
}

Fini::Result answerSolvedCursor(SolvedInput input, const LocationEvents::UpdateCursor& event)
{
    if (input == SolvedInput::PassedOn)
        return Fini::Result::unhandled();
    *event.cursor = idleCursor();
    return Fini::Result::handled();
}

Fini::Result answerSolvedMouse(SolvedInput input)
{
    return input == SolvedInput::Held ? Fini::Result::handled() : Fini::Result::unhandled();
}
}
