#pragma once

#include "fsm/fsm_events.h"
#include "fsm/game_events.h"
#include "fsm/gameplay_events.h"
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

    // Whether the skip progress of a puzzle may grow this frame: no state
    // below took the question first.
    bool queryIncrementSkipPuzzleProgress();

    Fini::Result react(const FsmEvents::Update& event);
    Fini::Result react(const GameplayEvents::QueryIncrementSkipPuzzleProgress& event);
    Fini::Result react(const GameEvents::GameResetChain_0_ShutdownGameplay& event);

private:
    GameBase& game_;
    RenderWnd& renderWnd_;
    // Cleared by this state's own answer to the question.
    bool skipProgressQueryUnanswered_ = false;
};
}
