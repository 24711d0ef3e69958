#pragma once

#include "game/src/fsm/location/location_events.h"
#include "game/src/spec/location/location.h"

#include "fini/state_impl.h"

namespace FsmStates::LocationStates
{
// The fade region when no fade shows: it starts one on request.
class FadeHidden : public Fini::DefaultState<Location, FadeHidden, 8>
{
public:
    static void declare(Fini::StateDesc& desc);

    Fini::Result react(const LocationEvents::FadeIn& event);
    Fini::Result react(const LocationEvents::FadeOut& event);
};
}
