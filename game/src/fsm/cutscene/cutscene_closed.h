#pragma once

#include "fsm/gameplay.h"

#include "fini/state_impl.h"

namespace FsmStates
{
// No cutscene plays.
class CutsceneClosed : public Fini::DefaultState<Gameplay, CutsceneClosed, 2>
{
};
}
