#pragma once

#include "game/src/fsm/location/location_events.h"
#include "game/src/spec/location/location.h"

#include "fini/state_impl.h"

namespace FsmStates::LocationStates
{
// Region 1 while the main section shows with nothing over it.
class Empty : public Fini::State<Location, Empty, 1>
{
public:
    Empty();

    static void declare(Fini::StateDesc& desc);

    Fini::Result react(const LocationEvents::GotoSection& event);
    Fini::Result react(const LocationEvents::ApplyTransit& event);
};
}
