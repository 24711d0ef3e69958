#pragma once

#include "game/src/fsm/gameplay.h"
#include "game/src/fsm/gameplay_events.h"

#include "fini/state_impl.h"

namespace FsmStates
{
// The gameplay fade when none shows: it starts one on request.
class GameplayFadeHidden : public Fini::DefaultState<Gameplay, GameplayFadeHidden, Gameplay::FadeRegion>
{
public:
    static void declare(Fini::StateDesc& desc);

    Fini::Result react(const GameplayEvents::FadeIn& event);
    Fini::Result react(const GameplayEvents::FadeOut& event);
};
}
