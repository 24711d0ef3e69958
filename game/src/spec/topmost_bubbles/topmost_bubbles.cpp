/*
 * Registers the TopmostBubbles state by constructing one static object.
 */
#include "game/src/spec/topmost_bubbles/topmost_bubbles.h"

#include "fini/state_registration.h"

namespace FsmStates
{
namespace
{
const Fini::StateRegistration<TopmostBubbles> topmostBubblesRegistration;
}
}
