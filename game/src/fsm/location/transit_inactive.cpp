#include "fsm/location/transit_inactive.h"

#include "fsm/location/transit_active.h"

#include "fini/state_registration.h"

namespace FsmStates::LocationStates::TransitStates
{
namespace
{
const Fini::StateRegistration<Inactive> inactiveRegistration;
}

void Inactive::declare(Fini::StateDesc& desc)
{
    Fini::addReactions<Inactive, LocationEvents::Transit>(desc);
}

Fini::Result Inactive::react(const LocationEvents::Transit& event)
{
    getFsm().setParameters(Active::Parameters(event));
    return transit<Active>();
}
}
