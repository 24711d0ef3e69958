#include "spec/minigames/18_simple_safe/fsm/fsm_pz18.h"

#include "fsm/fsm_game_script_context.h"
#include "fsm/game_base.h"
#include "fsm/location/puzzles/puzzle_desc_base.h"
#include "spec/minigames/18_simple_safe/gamecore/gamecore_pz18.h"

#include "fini/state_registration.h"
#include "gamecore/puzzle_config.h"
#include "gamecore/puzzle_model.h"

#include <algorithm>

namespace FsmStates::LocationStates::Puzzles::SimpleSafe
{
namespace
{
const Fini::StateRegistration<Puzzle> stateRegistration;
const PuzzleDesc<Puzzle> puzzleRegistration(Gamecore::Puzzles::SimpleSafe::registration());
}

void Puzzle::declare(Fini::StateDesc& desc)
{
    Fini::addReactions<Puzzle, FsmEvents::Update, GameEvents::SkipMinigame>(desc);
}

Fini::Result Puzzle::react(const FsmEvents::Update& event)
{
    MinigameBase::react(event);
    updateSolved(event.dt);
    return Fini::Result::unhandled();
}

Fini::Result Puzzle::react(const GameEvents::SkipMinigame&)
{
    if (Gamecore::PuzzleModel* model = getModel())
        model->skip();
    return Fini::Result::handled();
}

void Puzzle::updateSolved(float dt)
{
    Gamecore::PuzzleModel* model = getModel();
    if (!model || !model->isSolved() || model->isFinished())
        return;
    model->setAfterSolvedIdleTime(std::max(model->getAfterSolvedIdleTime() - dt, 0.0f));
    if (model->getAfterSolvedIdleTime() > 0.0f)
        return;
    model->finish();
    if (const std::string& script = model->getConfig().getOnFinishScript(); !script.empty())
        getGame().getScriptContext().executeLuaScriptReference(script);
    postEvent(LocationEvents::ExitCurrentSection());
}
}
