/*
 * Registers the NewGoalNotification state with Fini during static initialization.
 */
#include "spec/location/bubble_new_goal_notification.h"

#include "fini/state_registration.h"

namespace FsmStates::LocationStates::BubbleStates
{
namespace
{
const Fini::StateRegistration<NewGoalNotification> newGoalNotificationRegistration;
}
}
