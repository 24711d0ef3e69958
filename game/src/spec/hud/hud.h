#pragma once

#include "fsm/gameplay.h"

#include "fini/state_impl.h"

namespace FsmStates
{
// The HUD over the location; its sections come with their own states.
class Hud : public Fini::DefaultState<Gameplay, Hud, 1>
{
};
}
