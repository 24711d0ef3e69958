#pragma once

#include "fsm/fsm_events.h"
#include "fsm/game_events.h"
#include "spec/game.h"

#include "fini/state_impl.h"

class RenderWnd;

namespace FsmStates
{
class GameBase;

// The game being played: the location in region 0. So far it steps the
// model every frame, resumes looped sounds a loaded game held and takes the
// first step of a reset; its overlays come with their own states.
class Gameplay : public Fini::State<Game, Gameplay, 0>
{
public:
    Gameplay();
    ~Gameplay() override;

    static void declare(Fini::StateDesc& desc);

    // The window the location's screen effects draw through.
    RenderWnd& getRenderWnd() const { return renderWnd_; }

    Fini::Result react(const FsmEvents::Update& event);
    Fini::Result react(const GameEvents::GameResetChain_0_ShutdownGameplay& event);

private:
    GameBase& game_;
    RenderWnd& renderWnd_;
};
}
