/*
 * Shows a main tutorial step that points at an object, leaving input, drawing and closing to
 * TutorialOpenedBase.
 */
#include "game/src/fsm/tutorial/tutorial_opened_object.h"

#include "fini/state_registration.h"

namespace FsmStates
{
namespace
{
const Fini::StateRegistration<TutorialOpenedObject> tutorialOpenedObjectRegistration;
}

TutorialOpenedObject::TutorialOpenedObject() : StateImpl(objectLayout, false) {}
}
