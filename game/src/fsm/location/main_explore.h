/*
 * Declares the state that hands the location's main section to ExploreBase. It adds two reactions,
 * one restarting the play and one drawing it, and ties its HUD events to its own lifetime.
 */
#pragma once

#include "game/src/fsm/location/explore_base.h"
#include "game/src/fsm/location/location_events.h"
#include "game/src/spec/location/location.h"

#include "fini/ex/state_impl.h"

namespace FsmStates::LocationStates
{
// Region 0: the location's main section, shown under everything else.
class MainExplore : public Fini::Ex::DefaultState<Location, MainExplore, 0, ExploreBase>
{
public:
    MainExplore();
    ~MainExplore() override;

    static void declare(Fini::StateDesc& desc);

    Fini::Result react(const ExploreEvents::Reset& event);
    Fini::Result react(const LocationEvents::RenderMainExplore& event);
};
}
