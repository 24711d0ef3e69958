#include "game/src/fsm/location/puzzles/puzzle_active.h"

#include "game/src/fsm/location/puzzles/minigame_base.h"

#include "fini/reaction.h"
#include "game/src/gamecore/puzzle_model.h"

namespace FsmStates::LocationStates::Puzzles
{
PuzzleActive::PuzzleActive(const Fini::StateDesc& init, const Fini::StateDesc& solvedIdle)
    : init_(init), solvedIdle_(solvedIdle)
{
}

void PuzzleActive::declare(Fini::StateDesc& desc)
{
    Fini::addReactions<PuzzleActive, GameEvents::SkipMinigame, EventGoToSolvedIdleState>(desc);
}

Fini::Result PuzzleActive::react(const GameEvents::SkipMinigame&)
{
    Gamecore::PuzzleModel* model = enclosingMinigame(*this).getModel();
    if (!model)
        return Fini::Result::handled();
    endPlayForSkip();
    model->skip();
    return afterSkip();
}

Fini::Result PuzzleActive::afterSkip()
{
    return transit(&init_);
}

Fini::Result PuzzleActive::react(const EventGoToSolvedIdleState&)
{
    return transit(&solvedIdle_);
}
}
