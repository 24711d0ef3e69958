#include "fsm/location/puzzles/puzzle_solved.h"

#include "fsm/location/puzzles/minigame_base.h"

#include "fini/reaction.h"

namespace FsmStates::LocationStates::Puzzles
{
void PuzzleSolved::declare(Fini::StateDesc& desc)
{
    Fini::addReactions<PuzzleSolved, LocationEvents::UpdateCursor, LocationEvents::MouseEvent>(desc);
}

Fini::Result PuzzleSolved::react(const LocationEvents::UpdateCursor& event)
{
    *event.cursor = idleCursor();
    return Fini::Result::handled();
}
}
