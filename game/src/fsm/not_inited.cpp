#include "game/src/fsm/not_inited.h"

#include "game/src/fsm/loading.h"

#include "fini/state_registration.h"

namespace FsmStates::GameStates
{
namespace
{
const Fini::StateRegistration<NotInited> notInitedRegistration;
}

NotInited::NotInited()
{
    // Gameplay that shut down for a reset handed its event over: the chain goes on.
    if (const Parameters* reset = getFsm().getParameters<Parameters>())
        postEvent(GameEvents::GameResetChain_1_ResetModel(reset->rootPath, reset->newGame));
}

void NotInited::declare(Fini::StateDesc& desc)
{
    Fini::addReactions<NotInited, GameEvents::GameResetChain_2_AfterReset>(desc);
}

Fini::Result NotInited::react(const GameEvents::GameResetChain_2_AfterReset&)
{
    return transit<Loading>();
}
}
