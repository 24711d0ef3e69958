#pragma once

#include "fini/event.h"
#include "fini/ex/abstract_state.h"
#include "fini/result.h"

namespace Fini
{
class StateDesc;
}

namespace FsmStates::LocationStates::Puzzles
{
// The first state of every mini-game: entering, skipping and coming back all
// pass through it, and it goes on by the model to play, to the pause after
// solving or to the resting solved state.
class PuzzleInit : public Fini::Ex::AbstractState<PuzzleInit>
{
public:
    struct EventContinue : Fini::EventTyped<EventContinue>
    {
    };

    static void declare(Fini::StateDesc& desc);

    Fini::Result react(const EventContinue& event);

protected:
    PuzzleInit(const Fini::StateDesc& active, const Fini::StateDesc& solvedIdle, const Fini::StateDesc& solved);

private:
    const Fini::StateDesc& active_;
    const Fini::StateDesc& solvedIdle_;
    const Fini::StateDesc& solved_;
};
}
