#pragma once

#include "game/src/fsm/location/location_events.h"
#include "game/src/spec/location/location.h"

#include "fini/state_impl.h"

#include <optional>
#include <string>

namespace FsmStates::LocationStates
{
// Region 1 as the location is entered: it only starts the first section.
class Initial : public Fini::DefaultState<Location, Initial, 1>
{
public:
    // After a reload: the section to return to, without a transit.
    struct Parameters
    {
        std::optional<std::string> section;
    };

    struct EventGotoInitialExplore : Fini::EventTyped<EventGotoInitialExplore>
    {
    };

    Initial();

    static void declare(Fini::StateDesc& desc);

    Fini::Result react(const EventGotoInitialExplore& event);
    Fini::Result react(const LocationEvents::GotoSection& event);

private:
    std::string initialSection_;
    bool startImmediately_ = false;
};
}
