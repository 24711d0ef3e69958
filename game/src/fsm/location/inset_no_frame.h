#pragma once

#include "fsm/location/location_events.h"
#include "spec/location/location.h"

#include "fini/state_impl.h"

namespace FsmStates::LocationStates
{
// The inset region while no inset shows.
class InsetNoFrame : public Fini::DefaultState<Location, InsetNoFrame, 2>
{
public:
    static void declare(Fini::StateDesc& desc);

    Fini::Result react(const LocationEvents::CreateInsetFrame& event);
};
}
