#pragma once

#include "fsm/gameplay.h"

#include "fini/state_impl.h"

namespace FsmStates
{
// No step of the main tutorial is shown.
class TutorialClosed : public Fini::DefaultState<Gameplay, TutorialClosed, 3>
{
};
}
