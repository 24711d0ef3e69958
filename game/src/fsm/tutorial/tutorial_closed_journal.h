#pragma once

#include "fsm/gameplay.h"

#include "fini/state_impl.h"

namespace FsmStates
{
// No step of the journal tutorial is shown.
class TutorialClosedJournal : public Fini::DefaultState<Gameplay, TutorialClosedJournal, 6>
{
};
}
