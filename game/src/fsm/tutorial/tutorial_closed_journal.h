#pragma once

#include "game/src/fsm/gameplay.h"
#include "game/src/fsm/gameplay_events.h"

#include "fini/state_impl.h"

namespace FsmStates
{
// No step of the journal tutorial is shown; a refresh opens the pop-up of the
// step the journal's record holds.
class TutorialClosedJournal
    : public Fini::DefaultState<Gameplay, TutorialClosedJournal, Gameplay::JournalTutorialRegion>
{
public:
    static void declare(Fini::StateDesc& desc);

    Fini::Result react(const GameplayEvents::RefreshTutorial& event);
};
}
