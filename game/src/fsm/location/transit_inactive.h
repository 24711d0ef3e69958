/*
 * Declares the resting state of the transit region, whose one reaction, to a Transit event, leads
 * into Active.
 */
#pragma once

#include "game/src/fsm/location/location_events.h"
#include "game/src/spec/location/location.h"

#include "fini/state_impl.h"

namespace FsmStates::LocationStates::TransitStates
{
// The transit region between section changes.
class Inactive : public Fini::DefaultState<Location, Inactive, 3>
{
public:
    static void declare(Fini::StateDesc& desc);

    Fini::Result react(const LocationEvents::Transit& event);
};
}
