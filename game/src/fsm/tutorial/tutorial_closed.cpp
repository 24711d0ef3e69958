#include "fsm/tutorial/tutorial_closed.h"

#include "fini/state_registration.h"

namespace FsmStates
{
namespace
{
const Fini::StateRegistration<TutorialClosed> tutorialClosedRegistration;
}
}
