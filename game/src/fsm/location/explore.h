/*
 * Declares the state for a non-main explore section, adding HUD changes, re-entry and front
 * drawing to the input routing it inherits from ExploreBase.
 */
#pragma once

#include "game/src/fsm/location/explore_base.h"
#include "game/src/fsm/location/location_events.h"
#include "game/src/spec/location/location.h"

#include "fini/ex/state_impl.h"

namespace Gamecore::Sections
{
class Explore;
}

namespace FsmStates::LocationStates
{
// Region 1 while an explore section other than the main one shows.
class Explore : public Fini::Ex::State<Location, Explore, 1, ExploreBase>
{
public:
    struct Parameters
    {
        // Has to be set on the Fsm before transiting to Explore; null yields a state without a
        // core.
        Gamecore::Sections::Explore* section = nullptr;
    };

    Explore();
    ~Explore() override;

    static void declare(Fini::StateDesc& desc);

    Fini::Result react(const LocationEvents::GotoSection& event);
    Fini::Result react(const ExploreEvents::Reset& event);
    Fini::Result react(const LocationEvents::RenderFrontExplore& event);
};
}
