#pragma once

#include "fsm/location/location_events.h"

#include "fini/ex/abstract_state.h"
#include "fini/result.h"

namespace FsmStates::LocationStates::Puzzles
{
// The resting state of a finished mini-game: nothing is played any more.
class PuzzleSolved : public Fini::Ex::AbstractState<PuzzleSolved>
{
public:
    static void declare(Fini::StateDesc& desc);

    Fini::Result react(const LocationEvents::UpdateCursor& event);
    Fini::Result react(const LocationEvents::MouseEvent&) { return Fini::Result::handled(); }

protected:
    PuzzleSolved() = default;
};
}
