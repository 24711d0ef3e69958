#include "fsm/location/bubble_sample_reactive.h"

#include "fini/state_registration.h"

namespace FsmStates::LocationStates::BubbleStates
{
namespace
{
const Fini::StateRegistration<SampleReactive> sampleReactiveRegistration;
}
}
