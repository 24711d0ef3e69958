#pragma once

#include "fsm/location/location_events.h"
#include "fsm/location/section_base.h"
#include "spec/location/location.h"

#include "fini/ex/state_impl.h"

namespace FsmStates::LocationStates
{
// Region 0: the location's main section, shown under everything else.
class MainExplore : public Fini::Ex::DefaultState<Location, MainExplore, 0, SectionBase>
{
public:
    MainExplore();

    static void declare(Fini::StateDesc& desc);

    Fini::Result react(const LocationEvents::RenderMainExplore& event);
    // Passed on to the section region.
    Fini::Result react(const LocationEvents::GotoSection& event);
};
}
