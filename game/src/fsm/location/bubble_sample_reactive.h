#pragma once

#include "fsm/location/bubbles.h"

#include "fini/state_impl.h"

namespace FsmStates::LocationStates::BubbleStates
{
// The bubbles' one state so far.
class SampleReactive : public Fini::DefaultState<Bubbles, SampleReactive, 0>
{
};
}
