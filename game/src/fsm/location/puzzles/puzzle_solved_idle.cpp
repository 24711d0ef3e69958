#include "game/src/fsm/location/puzzles/puzzle_solved_idle.h"

#include "game/src/fsm/game_base.h"
#include "game/src/fsm/location/puzzles/minigame_base.h"
#include "game/src/fsm/root_base.h"

#include "fini/fsm.h"
#include "fini/reaction.h"
#include "game/src/gamecore/puzzle_config.h"
#include "game/src/gamecore/puzzle_model.h"

#include <algorithm>

namespace FsmStates::LocationStates::Puzzles
{
PuzzleSolvedIdle::PuzzleSolvedIdle(const Fini::StateDesc& solved, const std::string& rewardSound, SolvedInput input)
    : puzzle_(enclosingMinigame(*this)), solved_(solved), input_(input)
{
    if (!rewardSound.empty())
        puzzle_.getGame().getRoot().playSfx(rewardSound);
}

void PuzzleSolvedIdle::declare(Fini::StateDesc& desc)
{
    Fini::addReactions<PuzzleSolvedIdle, FsmEvents::Update, EventFinish, LocationEvents::UpdateCursor,
                       LocationEvents::MouseEvent, GameplayEvents::QueryExitCurrentSection>(desc);
}

Fini::Result PuzzleSolvedIdle::react(const FsmEvents::Update& event)
{
    Gamecore::PuzzleModel* model = puzzle_.getModel();
    if (!model || finishPosted_)
        return Fini::Result::unhandled();
    const float left = std::max(model->getAfterSolvedIdleTime() - event.dt, 0.0f);
    model->setAfterSolvedIdleTime(left);
    // A pause that was already over on entry runs out in the first frame.
    if (left > 0.0f)
        return Fini::Result::unhandled();
    finishPosted_ = true;
    if (!model->isFinished())
    {
        model->finish();
        puzzle_.runScript(model->getConfig().getOnFinishScript());
        afterFinish();
    }
    postEvent(EventFinish());
    return Fini::Result::unhandled();
}

Fini::Result PuzzleSolvedIdle::react(const EventFinish&)
{
    return transit(&solved_);
}

Fini::Result PuzzleSolvedIdle::react(const LocationEvents::UpdateCursor& event)
{
    return answerSolvedCursor(input_, event);
}

Fini::Result PuzzleSolvedIdle::react(const LocationEvents::MouseEvent&)
{
    return answerSolvedMouse(input_);
}
}
