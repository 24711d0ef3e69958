#pragma once

#include "game/src/fsm/cutscene/cutscene_events.h"
#include "game/src/fsm/gameplay.h"

#include "fini/state_impl.h"

namespace FsmStates
{
class GameBase;

// No cutscene plays. It opens the cutscene the model records: at once when
// it is constructed (a game loaded during a cutscene plays it again) and when
// a script starts one.
class CutsceneClosed : public Fini::DefaultState<Gameplay, CutsceneClosed, Gameplay::CutsceneRegion>
{
public:
    // Posted to itself, so the transit happens outside the dispatch that asked for it.
    struct EventDeferredTransit : Fini::EventTyped<EventDeferredTransit>
    {
        explicit EventDeferredTransit(bool save) : save(save) {}
        bool save;
    };

    CutsceneClosed();

    static void declare(Fini::StateDesc& desc);

    Fini::Result react(const CutsceneEvents::RefreshCutscene& event);
    Fini::Result react(const EventDeferredTransit& event);

private:
    GameBase& game_;
};
}
