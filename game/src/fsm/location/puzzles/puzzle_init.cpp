#include "game/src/fsm/location/puzzles/puzzle_init.h"

#include "game/src/fsm/location/puzzles/minigame_base.h"

#include "fini/fsm.h"
#include "fini/reaction.h"
#include "game/src/gamecore/puzzle_model.h"

namespace FsmStates::LocationStates::Puzzles
{
PuzzleInit::PuzzleInit(const Fini::StateDesc& active, const Fini::StateDesc& solvedIdle, const Fini::StateDesc& solved,
                       FinishedTest finishedTest)
    : active_(active), solvedIdle_(solvedIdle), solved_(solved), finishedTest_(finishedTest)
{
    postEvent(EventContinue());
}

void PuzzleInit::declare(Fini::StateDesc& desc)
{
    Fini::addReactions<PuzzleInit, EventContinue>(desc);
}

Fini::Result PuzzleInit::react(const EventContinue&)
{
    const Gamecore::PuzzleModel* model = enclosingMinigame(*this).getModel();
    if (!model)
        return Fini::Result::handled();
    return route(*model);
}

Fini::Result PuzzleInit::route(const Gamecore::PuzzleModel& model)
{
    if (finishedTest_ == FinishedTest::BeforeSolved && model.isFinished())
        return transit(&solved_);
    if (!model.isSolved())
        return transit(&active_);
    if (finishedTest_ == FinishedTest::AfterSolved && model.isFinished())
        return transit(&solved_);
    return transit(&solvedIdle_);
}
}
