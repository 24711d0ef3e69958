#pragma once

#include "game/src/fsm/gameplay.h"

#include "fini/state_impl.h"

namespace FsmStates
{
// The bubbles drawn over everything else: the inventory tooltip (region 0)
// and the cursor tooltips (region 1).
class TopmostBubbles : public Fini::DefaultState<Gameplay, TopmostBubbles, Gameplay::TopmostBubblesRegion>
{
};
}
