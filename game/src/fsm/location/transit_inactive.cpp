/*
 * Starts a section change by packing a Transit event's sections, script, transiter and requester
 * into the parameters that Active's constructor reads.
 */
#include "game/src/fsm/location/transit_inactive.h"

#include "game/src/fsm/location/transit_active.h"

#include "fini/state_registration.h"
#include "engine/internals/logger/logger.h"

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

Fini::Result Inactive::react(const LocationEvents::Transit& evt)
{
    ORB_CHECK(evt.transiter);
    ORB_CHECK(evt.requester);
    // Must come before transit<Active>(), as Active takes its parameters while being constructed.
    getFsm().setParameters(Active::Parameters{evt.from, evt.to, evt.onEnterScript, evt.transiter, evt.requester});
    return transit<Active>();
}
}
