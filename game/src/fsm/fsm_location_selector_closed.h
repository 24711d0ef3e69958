#pragma once

#include "game/src/fsm/fsm_events.h"
#include "game/src/fsm/gameplay.h"

#include "fini/state_impl.h"

namespace FsmStates
{
// The developer's location selector while closed: F5 opens it, in
// development mode only.
class LocationSelectorClosed
    : public Fini::DefaultState<Gameplay, LocationSelectorClosed, Gameplay::LocationSelectorRegion>
{
public:
    static constexpr int toggleKey = 116; // F5

    static void declare(Fini::StateDesc& desc);

    Fini::Result react(const FsmEvents::KeyboardEvent& event);
};
}
