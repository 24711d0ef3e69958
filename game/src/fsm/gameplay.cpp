#include "fsm/gameplay.h"

#include "fsm/game_base.h"
#include "fsm/not_inited.h"
#include "spec/root.h"

#include "fini/state_registration.h"

namespace FsmStates
{
namespace
{
const Fini::StateRegistration<Gameplay> gameplayRegistration;
}

Gameplay::Gameplay() : game_(ancestor<Game>()), renderWnd_(ancestor<Root>().getRenderWnd())
{
    // Looped sounds restored from a save wait, paused, for play to begin.
    if (game_.areLoopedSoundsHeld())
    {
        game_.unpauseAllLoopedSounds();
        game_.setLoopedSoundsHeld(false);
    }
}

Gameplay::~Gameplay() = default;

void Gameplay::declare(Fini::StateDesc& desc)
{
    Fini::addReactions<Gameplay, FsmEvents::Update, GameplayEvents::QueryIncrementSkipPuzzleProgress,
                       GameEvents::GameResetChain_0_ShutdownGameplay>(desc);
}

bool Gameplay::queryIncrementSkipPuzzleProgress()
{
    skipProgressQueryUnanswered_ = true;
    getFsm().processEvent(GameplayEvents::QueryIncrementSkipPuzzleProgress());
    return !skipProgressQueryUnanswered_;
}

Fini::Result Gameplay::react(const FsmEvents::Update& event)
{
    game_.updateModel(event.dt);
    return Fini::Result::unhandled();
}

Fini::Result Gameplay::react(const GameplayEvents::QueryIncrementSkipPuzzleProgress&)
{
    skipProgressQueryUnanswered_ = false;
    return Fini::Result::handled();
}

Fini::Result Gameplay::react(const GameEvents::GameResetChain_0_ShutdownGameplay& event)
{
    getFsm().setParameters(event);
    return transit<GameStates::NotInited>();
}
}
