#include "spec/hud/hob.h"

#include "fini/state_registration.h"

namespace FsmStates::HudStates
{
namespace
{
const Fini::StateRegistration<Hob> hobRegistration;
const Fini::StateRegistration<HobOpen> hobOpenRegistration;
const Fini::StateRegistration<HobClosed> hobClosedRegistration;
}
}
