#pragma once

#include "fsm/gameplay.h"

#include "fini/state_impl.h"

namespace FsmStates
{
// The bubbles drawn over everything else; the product's come with their own states.
class TopmostBubbles : public Fini::DefaultState<Gameplay, TopmostBubbles, 5>
{
};
}
