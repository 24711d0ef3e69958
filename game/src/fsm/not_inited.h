#pragma once

#include "game/src/fsm/game_events.h"
#include "game/src/spec/game.h"

#include "fini/state_impl.h"

namespace FsmStates::GameStates
{
// Region 0 of the Game state while no game runs: at start-up, and between
// the gameplay shutting down and the new model being built.
class NotInited : public Fini::DefaultState<Game, NotInited, 0>
{
public:
    // Set by whoever shuts gameplay down: the reset goes on from here.
    using Parameters = GameEvents::GameResetChain_0_ShutdownGameplay;

    NotInited();

    static void declare(Fini::StateDesc& desc);

    Fini::Result react(const GameEvents::GameResetChain_2_AfterReset& event);
};
}
