#pragma once

#include "fsm/location/location_events.h"
#include "spec/location/location.h"

#include "fini/state_impl.h"

namespace FsmStates::LocationStates::TransitStates
{
// A section change under way. It has no animation yet: it ends on its first
// dispatch, brings an inset in or out, runs the target section's entry
// scripts, activates the section and hands the transition back to the state
// that asked for it. Section and location changes asked for meanwhile are
// refused.
class Active : public Fini::State<Location, Active, 3>
{
public:
    using Parameters = LocationEvents::Transit;

    struct EventFinished : Fini::EventTyped<EventFinished>
    {
    };

    Active();
    ~Active() override;

    static void declare(Fini::StateDesc& desc);

    Fini::Result react(const EventFinished& event);
    Fini::Result react(const LocationEvents::GotoSection& event);
    Fini::Result react(const LocationEvents::GotoLocation& event);

private:
    void postInsetChange();

    Location& location_;
    Parameters transit_;
};
}
