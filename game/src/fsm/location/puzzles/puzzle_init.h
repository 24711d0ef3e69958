#pragma once

#include "fini/event.h"
#include "fini/ex/abstract_state.h"
#include "fini/result.h"

namespace Fini
{
class StateDesc;
}
namespace Gamecore
{
class PuzzleModel;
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

    // When a finished model goes straight to rest: asked once it is found
    // solved; asked first, for a game whose finished model need not report
    // solved (what makes it solved is not saved); never, so that a solved
    // model always passes through the pause, which lets a finished one go on
    // at its first frame.
    enum class FinishedTest
    {
        AfterSolved,
        BeforeSolved,
        Never,
    };

    static void declare(Fini::StateDesc& desc);

    Fini::Result react(const EventContinue& event);

protected:
    PuzzleInit(const Fini::StateDesc& active, const Fini::StateDesc& solvedIdle, const Fini::StateDesc& solved,
               FinishedTest finishedTest = FinishedTest::AfterSolved);

    // Goes on by the model to play, the pause or the rest. A game with
    // states of its own to go on to overrides it and leaves the rest to it.
    virtual Fini::Result route(const Gamecore::PuzzleModel& model);

private:
    const Fini::StateDesc& active_;
    const Fini::StateDesc& solvedIdle_;
    const Fini::StateDesc& solved_;
    const FinishedTest finishedTest_;
};
}
