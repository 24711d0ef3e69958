#pragma once

#include "fsm/location/bubbles.h"

#include "fini/state_impl.h"

namespace FsmStates::LocationStates::BubbleStates
{
// The notice of a new goal; it shows nothing yet.
class NewGoalNotification : public Fini::DefaultState<Bubbles, NewGoalNotification, 3>
{
};
}
