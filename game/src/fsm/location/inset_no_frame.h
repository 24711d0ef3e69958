#pragma once

#include "game/src/fsm/location/location_events.h"
#include "game/src/spec/location/location.h"

#include "fini/state_impl.h"

namespace FsmStates::LocationStates
{
// The inset region while no inset shows: a frame is created on request;
// the frame's other events find nothing to act on.
class InsetNoFrame : public Fini::DefaultState<Location, InsetNoFrame, 2>
{
public:
    static void declare(Fini::StateDesc& desc);

    Fini::Result react(const LocationEvents::CreateInsetFrame& event);
};
}
