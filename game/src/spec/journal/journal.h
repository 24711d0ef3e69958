#pragma once

#include "fsm/gameplay.h"

#include "fini/state_impl.h"

namespace FsmStates
{
// The journal screen; closed until its states come.
class Journal : public Fini::DefaultState<Gameplay, Journal, 4>
{
};
}
